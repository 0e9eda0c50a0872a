// The open and save file dialogs. Until the window system draws dialogs,
// both answer as if the user had cancelled: the empty text.
#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/files_handlers.h"

namespace zal {

void bi_getfile(Node*) {
    ArgCells args(release_marked_count());
    push_text_result({});
}

void bi_putfile(Node*) {
    ArgCells args(release_marked_count());
    push_text_result({});
}

}  // namespace zal
