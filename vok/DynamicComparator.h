// A comparator whose order is chosen at run time: it hands a parameter (a sort type) to
// the element's own compare(other, parameter).
#pragma once

namespace vok {

template <class T, class Parameter>
class DynamicComparator {
public:
    explicit DynamicComparator(Parameter parameter = Parameter()) noexcept : parameter(parameter) {}

    int operator()(const T& a, const T& b) const { return a.compare(b, parameter); }

private:
    Parameter parameter;
};

}  // namespace vok
