/*
 * Fills a UserOrGroup from the dataset's current row by column name, and compares two records for
 * the user cache's ordering.
 */
#include "platform/users/UserOrGroup.h"

#include "platform/db/TDataSet.h"

namespace vok::vcl {

void UserOrGroup::readFields(TDataSet& dataSet) {
    id = dataSet.FieldByName("ID").AsInteger();
    type = dataSet.FieldByName("TYPE").AsInteger();
    department = dataSet.FieldByName("DEPARTMENT").AsInteger();
    permissions = dataSet.FieldByName("PERMISSIONS").AsInteger();
    userName = dataSet.FieldByName("USERNAME").AsString();
    md5Password = dataSet.FieldByName("MD5_PASSWD").AsString();
    // groupIds is not a column: it is cleared so a reused record does not keep another row's list.
    groupIds.clear();
}

void UserOrGroup::loadFirst(TDataSet& dataSet) {
    dataSet.Open();
    // An empty result changes only id; every other field stays as the caller left it.
    if (dataSet.Eof())
        id = 0;
    else
        readFields(dataSet);
    dataSet.Close();
}

int UserCompare::operator()(const UserOrGroup& element, const UserOrGroup& key) const {
    if (byName) return CI_STRING(element.userName).compare(key.userName);
    // Descending by id, without the overflow a plain subtraction has at the ends of the range.
    return (key.id > element.id) - (key.id < element.id);
}

}  // namespace vok::vcl
