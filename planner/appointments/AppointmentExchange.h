#pragma once
// The appointment list's exchange commands: export all rows of the list or only those above
// the user's export mark, to an Outlook CSV file or an organiser table, and import either
// format into the user's appointments. Every export raises the mark.
class TOrvellaForm;

enum class ExportScope { All, New };

void exportOutlook(TOrvellaForm& form, ExportScope scope);
void importOutlook(TOrvellaForm& form);
void exportOrganiser(TOrvellaForm& form, ExportScope scope);
void importOrganiser(TOrvellaForm& form);
