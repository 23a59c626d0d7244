// Dialog templates of the go-to-line and About dialogs, the find and replace dialogs and the
// settings sheet's pages. None yet: the commands that open them show nothing until they exist.
#include "resources/resources.h"

namespace wf::res {

std::span<const ce::DialogResource> FeatureDialogs() {
    return {};
}

} // namespace wf::res
