// The page forms kept as code: rows that are not a fixed sequence of marker steps.
// A site file names one with `form = "NAME"`.
#pragma once

#include <string_view>
#include <vector>

#include "sites/site.h"

namespace shuhai {

struct NamedForm {
    std::string_view name;
    PageForm parse;
};

// Every built-in form.
const std::vector<NamedForm>& BuiltInForms();

// The form with this name; nullptr if there is none.
PageForm FindForm(std::string_view name);

} // namespace shuhai
