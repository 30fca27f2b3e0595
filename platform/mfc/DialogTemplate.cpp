// The registry of dialog templates.
#include "platform/mfc/DialogTemplate.h"

#include <unordered_map>

namespace platform {
namespace {

    std::unordered_map<UINT, DialogTemplate>& templates()
    {
        // One map for the process, built on first use; each id holds at most one template.
        static std::unordered_map<UINT, DialogTemplate> s_templates;
        return s_templates;
    }

} // namespace

void register_dialog_template(UINT id, DialogTemplate dialog)
{
    // A second registration under an id replaces the first; dialogs already built keep their
    // copies.
    templates()[id] = std::move(dialog);
}

void unregister_dialog_template(UINT id)
{
    templates().erase(id);
}

std::optional<DialogTemplate> find_dialog_template(UINT id)
{
    auto found = templates().find(id);
    if (found == templates().end())
        return std::nullopt;
    // Returned by value, so later registry changes never reach a caller's copy.
    return found->second;
}

} // namespace platform
