// Built-in routines of this subsystem, by registry name.
#include "registry/builtin_bind.h"
#include "vm/app_builtins.h"
#include "vm/assignment_builtins.h"
#include "vm/node_handlers.h"
#include "vm/operator_builtins.h"
#include "vm/procedure_builtins.h"
#include "vm/stack_builtins.h"
#include "vm/thread_builtins.h"

namespace zal {

// Name-to-routine table read by the registry; a null name ends it. Some routines appear under
// several names: "@" and "ptr" both map to op_pointer, "^" and "xor" to op_xor, "<<" and "shl" to
// op_shl, ">>" and "shr" to op_shr, and "++2" and "--2" to the same routines as "++" and "--".
const BuiltinBinding* vm_builtin_bindings() {
    // Node handlers such as node_halt and node_exit are listed next to bi_ and op_ routines, so
    // one routine can serve both as a node kind and as a built-in. A new entry must go before the
    // {nullptr, nullptr} sentinel, or readers that stop at the null name will miss it.
    static const BuiltinBinding list[] = {
        // Program control.
        {"HALT", node_halt},
        {"EXIT", node_exit},
        {"__dropfctstack", node_dropfctstack},
        {"__dropallfctstack", node_dropallfctstack},
        {"__savesp", node_savesp},
        {"__savesp2", node_savesp2},
        {"alloceval", bi_alloceval},
        {"freeeval", bi_freeeval},
        {"curproc", bi_curproc},
        {"getproc", bi_getproc},
        {"getprocex", bi_getprocex},
        {"call", bi_call},
        {"findapp", bi_findapp},
        {"killapp", bi_killapp},
        {"freeapp", bi_freeapp},
        {"appname", bi_appname},
        {"appsize", bi_appsize},
        {"appbuffer", bi_appbuffer},
        {"appform", bi_appform},
        // Assignment and comparison.
        {"=", op_assign},
        {"M=", op_massign},
        {"==", op_eq},
        {"<>", op_ne},
        {">", op_gt},
        {"<", op_lt},
        {"<<", op_shl},
        {">>", op_shr},
        {">=", op_ge},
        {"<=", op_le},
        {"@", op_pointer},
        {"__set_push", op_set_push},
        // Stack.
        {"countstack", bi_countstack},
        {"dupstack", bi_dupstack},
        {"dropstack", bi_dropstack},
        {"clearstack", bi_clearstack},
        {"push", bi_push},
        {"pull", bi_pull},
        {"ptr", op_pointer},
        {"addr", bi_addr},
        {"isnull", op_isnull},
        {"objaddr", bi_objaddr},
        // Arithmetic, logic and bits.
        {"+", op_add},
        {"-", op_sub},
        {"++", op_increment},
        {"--", op_decrement},
        {"++2", op_increment},
        {"--2", op_decrement},
        {"*", op_mul},
        {"/", op_div},
        {"+=", op_add_assign},
        {"-=", op_sub_assign},
        {"*=", op_mul_assign},
        {"/=", op_div_assign},
        {"|=", op_or_assign},
        {"&=", op_and_assign},
        {"^=", op_xor_assign},
        {"and", op_and},
        {"or", op_or},
        {"xor", op_xor},
        {"div", op_intdiv},
        {"mod", op_mod},
        {"asl", op_asl},
        {"asr", op_asr},
        {"shl", op_shl},
        {"shr", op_shr},
        {"not", op_not},
        {"&", op_bitand},
        {"|", op_bitor},
        {"^", op_xor},
        {"~", op_complement},
        {"validint", op_validint},
        {"functions", bi_functions},
        {"concat", op_concat},
        {"%", op_percent},
        {"delay", bi_delay},
        {"createthread", bi_createthread},
        {nullptr, nullptr},
    };
    // The array is a function-local static, so the returned pointer stays valid for the whole run.
    return list;
}

}  // namespace zal
