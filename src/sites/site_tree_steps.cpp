// Builds the TOML tree of a built-in site file from the steps its generated table lists.
#include "sites/builtin_sites.h"

namespace shuhai {
namespace {

// Reads the steps in order; each table or array takes the values up to its End.
class TreeBuilder {
public:
    explicit TreeBuilder(const BuiltInSiteFile& file)
        : steps_(file.steps)
        , text_(file.text)
    {
    }

    toml::table Root()
    {
        at_ = 1; // past the root's Table
        return TableValues();
    }

private:
    toml::table TableValues()
    {
        toml::table table;
        while (steps_[at_].kind != SiteTreeStep::End) {
            const std::string_view key = Text(steps_[at_].key);
            NextValue([&](auto&& value) { table.insert(key, std::forward<decltype(value)>(value)); });
        }
        ++at_;
        return table;
    }

    toml::array ArrayValues()
    {
        toml::array array;
        while (steps_[at_].kind != SiteTreeStep::End)
            NextValue([&](auto&& value) { array.push_back(std::forward<decltype(value)>(value)); });
        ++at_;
        return array;
    }

    template <typename Put> void NextValue(Put put)
    {
        const SiteTreeStep& step = steps_[at_++];
        switch (step.kind) {
        case SiteTreeStep::Table:
            put(TableValues());
            break;
        case SiteTreeStep::Array:
            put(ArrayValues());
            break;
        case SiteTreeStep::String:
            put(std::string(Text(step.text)));
            break;
        case SiteTreeStep::Integer:
            put(step.number);
            break;
        case SiteTreeStep::Boolean:
            put(step.number != 0);
            break;
        case SiteTreeStep::End:
            break; // ends the caller's loop, never reached here
        }
    }

    std::string_view Text(SiteTreeText place) const { return text_.substr(place.at, place.size); }

    std::span<const SiteTreeStep> steps_;
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

toml::table BuildSiteTree(const BuiltInSiteFile& file)
{
    return TreeBuilder(file).Root();
}

} // namespace shuhai
