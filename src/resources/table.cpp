// Joins the resource sets into the one table the platform reads.
#include "resources/resources.h"

#include <vector>

namespace wf::res {
namespace {

template <typename T> void Join(std::vector<T>& into, std::span<const T> set) {
    into.insert(into.end(), set.begin(), set.end());
}

struct Joined {
    std::vector<ce::DialogResource> dialogs;
    std::vector<ce::MenuResource> menus;
    std::vector<ce::MenuBarResource> menuBars;
    std::vector<ce::AcceleratorResource> accelerators;
    std::vector<ce::StringResource> strings;
    std::vector<ce::IconResource> icons;
    ce::ResourceTable table;

    Joined() {
        // Dialog sets: a further set of templates is joined here, one line per set.
        Join(dialogs, CoreDialogs());
        Join(dialogs, FeatureDialogs());

        Join(menus, CoreMenus());
        Join(menuBars, CoreMenuBars());
        Join(accelerators, CoreAccelerators());
        Join(strings, CoreStrings());
        Join(icons, CoreIcons());
        table = {dialogs, menus, menuBars, accelerators, strings, icons};
    }
};

} // namespace

const ce::ResourceTable& ProgramResources() {
    static const Joined joined;
    return joined.table;
}

void InstallProgramResources() {
    ce::SetResourceTable(&ProgramResources());
}

} // namespace wf::res
