// Caret moves by keys, counts, stylus points and line numbers, driven through the editor window.
#include "support/editor_fixture.h"

namespace wf::test {
namespace {

class NavigationTest : public EditorTest {};

TEST_F(NavigationTest, Smoke) {
    SetText(u"hello\r\nworld");
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Layout(), "hello/world");
    Key(VK_END);
    EXPECT_EQ(Caret().offset, 5u);
    Key(VK_RIGHT);
    EXPECT_EQ(Caret().at.lineIndex, 1u);
    EXPECT_EQ(Caret().offset, 0u);
    EXPECT_EQ(Check(), "");
}

} // namespace
} // namespace wf::test
