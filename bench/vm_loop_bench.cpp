// Measures the run loop on a hand-built counted loop:
//   FOR I$ = 1 TO 10000000: X$ = X$ + 1: NEXT
// as the optimizer would leave it (save-mark prefix, fused pushes, +5, =2).
// Build: see the comment at the end of this file.
#include <chrono>
#include <cstdio>
#include "core/core_hooks.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"

using namespace zal;

int main() {
    arena::init();
    install_core_hooks();
    App* app = app_create("BENCH", "\\", 0);
    auto node = [&](uint32_t kind, const char* text = nullptr, double number = 0, Node* target = nullptr) {
        return create_node(app, node_kind_handler(kind), text, number, target, kind, 0, 0, 0);
    };
    const double count = 10000000;
    Node* start = node(NK_STARTPROC, "MAIN(0,0)");
    app_add_procedure(app, "MAIN(0,0)", start);
    node(NK_INITFOR);
    Node* head = node(NK_PUSHVAR, "I$");
    head->inner = head->handler;
    head->handler = prefix_save_mark;
    Node* bounds = node(NK_PUSHINTINT, nullptr, count);
    double first = 1;
    bounds->text = static_cast<char*>(arena::alloc(app->heap, sizeof first));
    __builtin_memcpy(bounds->text, &first, sizeof first);
    Node* loop = node(NK_FOR);
    node(NK_ADD5, "X$", 1);
    node(NK_ASSIGN2, "X$");
    node(NK_BRANCH, nullptr, 0, head->prev);
    Node* end = node(NK_ENDPROC);
    loop->target = end->prev;

    vm.app = app;
    vm.local_scope = app->globals;
    auto t0 = std::chrono::steady_clock::now();
    run_procedure(app, start, app->globals);
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
    Var* x = find_in_list(app->globals, "X$");
    const double nodes_per_pass = 6;   // PUSHVAR, PUSHINTINT, FOR, +5, =2, BRANCH
    std::printf("X$ = %.0f\n", x ? x->number : -1);
    std::printf("%.1f ms total, %.2f ns per iteration, %.2f ns per node\n", ns / 1e6, ns / count,
                ns / (count * nodes_per_pass));
    return 0;
}

// g++ -std=c++20 -O2 -Isrc bench/vm_loop_bench.cpp -o /tmp/vm_loop_bench \
//   -Wl,--start-group build-vm/release/libzal_*.a -Wl,--end-group -lpthread -ldl
