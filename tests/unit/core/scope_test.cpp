// Name resolution, creation scopes, aliases, explicit mode and the
// declaration keywords.
#include <cstring>

#include "core/core_handlers.h"
#include "core/list_ops.h"
#include "core_fixture.h"
#include "registry/registry.h"

namespace zal::test {
namespace {

using ScopeTest = CoreTest;

// Names created at top level land in app->globals, and names created inside a procedure land in
// its local scope. choose_creation_scope picks globals for a name that already exists there, so G$
// is reused, and picks the local scope for a new name such as NEW$.
TEST_F(ScopeTest, TopLevelVariablesAreGlobalsProcedureVariablesAreLocal) {
    Var* g = var("G$");
    EXPECT_EQ(g->scope, app->globals);
    Var* local = enter_procedure();
    Var* l = var("L$");
    EXPECT_EQ(l->scope, local);
    // An existing global is reused from inside the procedure.
    EXPECT_EQ(var("G$"), g);
    EXPECT_EQ(choose_creation_scope(local, "G$"), app->globals);
    EXPECT_EQ(choose_creation_scope(local, "NEW$"), local);
}

// Lookup ignores case, so "x$" finds X$. The local X$ hides the global one, and the GLOBAL. prefix
// skips the local scope and reaches the global. A name ending in % is created in g_shared_list.
TEST_F(ScopeTest, ResolutionOrderLocalBeforeGlobalThenShared) {
    Var* g = var("X$");
    set_number(g, 1);
    Var* s = var("X%");
    EXPECT_EQ(s->scope, g_shared_list);
    enter_procedure();
    Var* l = create_variable(vm.local_scope, "X$", false);
    set_number(l, 2);
    EXPECT_EQ(find_variable("x$"), l);
    EXPECT_EQ(find_variable("GLOBAL.X$"), g);
    EXPECT_EQ(find_variable("X%"), s);
}

// Records are matched by name_hash_upper alone, so two different names with equal hashes find the
// same record. The ASSERT guards that the two names really collide.
TEST_F(ScopeTest, NamesWithTheSameHashAreOneVariable) {
    ASSERT_EQ(name_hash_upper("931HNEQ$"), name_hash_upper("ZYVOTXE$"));
    Var* a = var("931HNEQ$");
    EXPECT_EQ(find_variable("ZYVOTXE$"), a);
}

// A variable takes its namespace from vm.node->ns. A local made under namespace 3 cannot be found
// once the node says 4. A global made with namespace 0 is still found from namespace 4.
TEST_F(ScopeTest, NamespacesSeparateNamesExceptGlobalsOfNamespaceZero) {
    Node code{};
    code.ns = 3;
    vm.node = &code;
    enter_procedure();
    Var* in3 = create_variable(vm.local_scope, "N$", false);
    EXPECT_EQ(in3->ns, 3u);
    code.ns = 4;
    EXPECT_EQ(find_variable("N$"), nullptr);
    Var* g = create_variable(app->globals, "G0$", false);
    EXPECT_EQ(g->ns, 0u);
    EXPECT_EQ(find_variable("G0$"), g);
    // code lives on this test's stack, so vm.node must not keep pointing at it after the test
    // returns.
    vm.node = nullptr;
}

TEST_F(ScopeTest, InvalidNamesCreateNothing) {
    // Each of these names is refused, and no record is returned for it.
    for (const char* name : {"", "ABC", "A$B", "1"}) EXPECT_EQ(create_variable(app->globals, name, false), nullptr) << name;
    EXPECT_EQ(create_variable(app->globals, nullptr, false), nullptr);
}

// Creating an existing name with the reset flag returns the same record with its text released.
// clear_scope(..., true) empties the name but keeps the record, so the next creation fills that
// free record again.
TEST_F(ScopeTest, ReuseResetsTheRecordAndFreeRecordsAreRefilled) {
    Var* a = var("A$");
    set_text(a, "hello");
    EXPECT_EQ(create_variable(app->globals, "A$", true), a);
    EXPECT_EQ(a->data, nullptr);
    clear_scope(app->globals, true);
    EXPECT_EQ(a->name, nullptr);
    Var* b = create_variable(app->globals, "B$", false);
    EXPECT_EQ(b, a);   // the free record was refilled
}

// clear_scope(..., false) keeps every record and its name in the list, but drops text and zeroes
// numbers. A recycled procedure scope therefore finds its names already present.
TEST_F(ScopeTest, RecycledScopeKeepsNamesAndClearsValues) {
    Var* local = enter_procedure();
    Var* l = var("T$");
    set_text(l, "abc");
    Var* n = var("N$");
    set_number(n, 5);
    clear_scope(local, false);
    EXPECT_EQ(find_in_list(local, "T$"), l);
    EXPECT_EQ(l->data, nullptr);
    EXPECT_EQ(n->number, 0);
}

// bi_local on a global gives the procedure its own V$, which then hides the global. GLOBAL.V$
// still reaches the original, 7. bi_global moves a local record into app->globals and removes it
// from the local list.
TEST_F(ScopeTest, LocalHidesGlobalAndGlobalMovesBack) {
    Var* g = var("V$");
    set_number(g, 7);
    enter_procedure();
    call_marked(bi_local, {Arg::of(g)}, false);
    Var* l = find_variable("V$");
    ASSERT_NE(l, g);
    EXPECT_EQ(l->scope, vm.local_scope);
    EXPECT_EQ(find_variable("GLOBAL.V$"), g);

    Var* w = var("W$");
    call_marked(bi_global, {Arg::of(w)}, false);
    EXPECT_EQ(w->scope, app->globals);
    EXPECT_EQ(find_in_list(vm.local_scope, "W$"), nullptr);
}

// resolve_alias follows a chain of alias links to its end. With a cycle it still returns some
// record and does not loop forever.
TEST_F(ScopeTest, AliasChainsAreFollowedAndCyclesDoNotHang) {
    Var* a = var("A$");
    Var* b = var("B$");
    b->alias = a;
    EXPECT_EQ(resolve_alias(b), a);
    a->alias = b;   // a cycle a program could make
    EXPECT_NE(resolve_alias(b), nullptr);
    // The cycle is broken before the test ends.
    a->alias = nullptr;
}

// When Q$ is created in globals while a local Q$ exists, the local record's alias is set to the
// new global.
TEST_F(ScopeTest, CreatingInAnotherListAliasesTheLocalTwin) {
    enter_procedure();
    Var* l = create_variable(vm.local_scope, "Q$", false);
    Var* g = create_variable(app->globals, "Q$", false);
    EXPECT_EQ(l->alias, g);
}

// With explicit_mode set, creating an undeclared name reports, so vm.stop becomes 1, but the
// variable is still created. vm.no_explicit_check turns the report off.
TEST_F(ScopeTest, ExplicitModeReportsButCreates) {
    app->explicit_mode = 1;
    Var* v = create_undeclared_variable(vm.local_scope, "U$");
    EXPECT_NE(v, nullptr);
    EXPECT_EQ(vm.stop, 1);
    vm.stop = 0;
    vm.no_explicit_check = 1;
    create_undeclared_variable(vm.local_scope, "U2$");
    EXPECT_EQ(vm.stop, 0);
    app->explicit_mode = 0;
}

// After bi_protect, set_number leaves the value at 1. bi_unprotect lets writes through again.
TEST_F(ScopeTest, ProtectAndUnprotect) {
    Var* p = var("P$");
    set_number(p, 1);
    call_marked(bi_protect, {Arg::of(p)}, false);
    set_number(p, 2);
    EXPECT_EQ(p->number, 1);
    call_marked(bi_unprotect, {Arg::of(p)}, false);
    set_number(p, 3);
    EXPECT_EQ(p->number, 3);
}

// An object variable carries VF_OBJECT, and its number holds the arena address of its member list.
// "O.PUB$" resolves through that list and records it in vm.last_member_list. A member without
// VF_PUBLIC is refused with vm.stop set, unless vm.object is that same member list.
TEST_F(ScopeTest, ObjectMembersAndPrivateAccess) {
    Var* members = new_scope_sentinel(app);
    Var* pub = create_variable(members, "PUB$", false);
    pub->flags |= VF_PUBLIC;
    set_number(pub, 4);
    create_variable(members, "PRIV$", false);
    Var* obj = var("O$");
    obj->flags |= VF_OBJECT;
    obj->number = arena::address_of(members);
    EXPECT_EQ(find_variable("O.PUB$"), pub);
    EXPECT_EQ(vm.last_member_list, members);
    EXPECT_EQ(find_variable("O.PRIV$"), nullptr);
    EXPECT_EQ(vm.stop, 1);
    vm.stop = 0;
    vm.object = members;   // inside a method of the object
    EXPECT_NE(find_variable("O.PRIV$"), nullptr);
    vm.object = nullptr;

    // The "$X." prefix resolves through the object held in __STACKTEMPOBJECT$.
    Var* temp = var("__STACKTEMPOBJECT$");
    temp->flags |= VF_OBJECT;
    temp->number = obj->number;
    EXPECT_EQ(find_variable("$X.PUB$"), pub);
    obj->flags = temp->flags = 0;
}

// getvar and setvar find names in any case. A setvar on a name that does not exist creates
// nothing, so varexists still gives 0.
TEST_F(ScopeTest, GetvarSetvarVarexistsIsvalidvar) {
    Var* a = var("A$");
    set_number(a, 3);
    EXPECT_EQ(call(bi_getvar, {Arg::str("a$")}).number, 3);
    call(bi_setvar, {Arg::str("a$"), Arg::str("txt")}, false);
    EXPECT_EQ(text_of(a), "txt");
    call(bi_setvar, {Arg::str("missing$"), Arg::num(1)}, false);
    EXPECT_EQ(call(bi_varexists, {Arg::str("MISSING$")}).number, 0);
    EXPECT_EQ(call(bi_varexists, {Arg::str("A$")}).number, 1);
    struct { const char* name; double valid; } cases[] = {{"ABC", 0}, {"A$", 1}, {"B%", 1}, {"", 0}};
    for (auto& c : cases) EXPECT_EQ(call(bi_isvalidvar, {Arg::str(c.name)}).number, c.valid) << c.name;
}

// With selector 1, bi_variables writes one list item per record into OUT$ and returns their count.
// The scope's nameless sentinel is counted too, which gives 4 and makes the first item empty.
TEST_F(ScopeTest, VariablesListsTheSelectedScope) {
    var("A$");
    var("B$");
    Var* out = var("OUT$");
    EXPECT_EQ(call(bi_variables, {Arg::of(out), Arg::num(1)}).number, 4);   // sentinel, A$, B$, OUT$
    EXPECT_EQ(list_count(out), 4);
    EXPECT_EQ(text_of(out), "");   // the sentinel has no name
}

}  // namespace
}  // namespace zal::test
