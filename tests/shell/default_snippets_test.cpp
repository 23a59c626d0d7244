// The quick-insert file a first start puts into the program folder builds its whole menu, and
// its date snippet fills in the date.
#include "config/program_folder.h"
#include "platform/controls.h"
#include "shell/quick_insert.h"
#include "support/device_fixture.h"

namespace wf::test {
namespace {

class DefaultSnippets : public DeviceTest {};

TEST_F(DefaultSnippets, TheShippedFileBuildsAWholeMenu) {
    const std::string bytes = DefaultQuickInsertFile();
    HMENU menu = CreatePopupMenu();
    QuickInsert qi{};
    UINT last = 0;
    ASSERT_EQ(BuildQuickInsert(&qi, menu, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               bytes.size(), QuickInsertFirstCommand, &last),
              0);
    // Every line with a bar is an item: none was lost to an empty line or a wrong indent.
    int bars = 0;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        bars += bytes[i] == '|' && bytes[i + 1] == 0;
    EXPECT_EQ(static_cast<int>(last - QuickInsertFirstCommand + 1), bars);
    // Dates, times, separators, then the letter and tag submenus.
    ASSERT_EQ(GetMenuItemCount(menu), 11);
    for (int i : {8, 9, 10})
        EXPECT_NE(GetSubMenu(menu, i), nullptr) << i;
    // The test device's clock says 16 December 2026, 10:00.
    EXPECT_EQ(std::u16string(ExpandSnippet(&qi, QuickInsertFirstCommand)->text), u"16.12.2026");
    FreeQuickInsert(&qi);
    DestroyMenu(menu);
}

} // namespace
} // namespace wf::test
