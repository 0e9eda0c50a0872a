// The virtual machine's records and registers: application record
// (program image), procedure record, instruction node, value cell and the
// process-wide registers every handler works with.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/variable.h"
#include "registry/registry.h"

namespace zal {

namespace arena { struct Heap; }

struct LoopState;

// Node kind numbers are stored in compiled images and printed by listings.
enum NodeKind : uint32_t {
    NK_STARTPROC = 1, NK_ENDPROC = 2, NK_BRANCH = 3, NK_PUSHINT = 4, NK_PUSHSTR = 5,
    NK_PUSHVAR = 6, NK_NGPUSHVAR = 7, NK_INITFOREACH = 8, NK_INITFOR = 9, NK_PARMSPUSHVAR = 10,
    NK_IF = 12, NK_EXPECT = 13, NK_WHILE = 14, NK_FOR = 15, NK_FOREACH = 16, NK_TRY = 17,
    NK_UNTIL = 18, NK_BREAK = 19, NK_PUSHPROCADDR = 20, NK_PULLCASE = 21, NK_PUSHCASE = 22,
    NK_ADDR = 23, NK_RETURN = 24, NK_CALL = 25, NK_SELFCALL = 26, NK_OBJRUN = 27, NK_NPARMS = 28,
    NK_RANGEMODE = 29, NK_EXPLICITMODE = 30, NK_RUNFILE = 31, NK_API = 32, NK_ASSIGN2 = 33,
    NK_INTERNALCALL = 34, NK_INC2 = 35, NK_DEC2 = 36, NK_INC4 = 37, NK_DEC4 = 38,
    NK_OFFSET2 = 39, NK_OFFSET2_1 = 40, NK_CLASS4 = 41, NK_DROPFCTSTACK = 43,
    NK_DROPALLFCTSTACK = 44, NK_SAVESP2 = 46, NK_PUSHINTINT = 47, NK_PUSHINTSTR = 48,
    NK_PUSHVARINT = 49, NK_PUSHNGVARINT = 50, NK_PUSHINTCASE = 51, NK_PUSHINTVAR = 52,
    NK_PUSHSTRVAR = 53, NK_PUSHSTRSTR = 54, NK_PUSHVARSTR = 56, NK_PUSHNGVARSTR = 57,
    NK_ASSIGN3 = 58, NK_ASSIGN4 = 59, NK_INC3 = 60, NK_DEC3 = 61, NK_ASSIGN5 = 64,
    NK_EQ2 = 65, NK_LT2 = 66, NK_GT2 = 67, NK_LE2 = 68, NK_GE2 = 69, NK_ADD2 = 70, NK_ADD4 = 71,
    NK_SUB2 = 72, NK_SUB4 = 73, NK_MUL2 = 74, NK_DIV2 = 75, NK_OFFSET2_2 = 76, NK_ADDR2 = 77,
    NK_ADDEQ2 = 78, NK_SUBEQ2 = 79, NK_MULEQ2 = 80, NK_OREQ2 = 81, NK_XOREQ2 = 82, NK_ANDEQ2 = 83,
    NK_STARTPROCUNDEF = 84, NK_ELSE = 85, NK_EXCEPT = 86, NK_PUSHSTRINT = 87, NK_NE2 = 88,
    NK_LPOS2 = 89, NK_POP2 = 90, NK_VARTYPE2 = 91, NK_LTYPE2 = 92, NK_VMAX2 = 93, NK_ADDR3 = 94,
    NK_OBJADDR2 = 95, NK_GETKEYLIST2 = 96, NK_ADD5 = 97, NK_ADD6 = 98, NK_SUB5 = 99, NK_SUB6 = 100,
    NK_MUL5 = 101, NK_MUL6 = 102, NK_DIV5 = 103, NK_DIV6 = 104, NK_FIRST_OP = 105,
    NK_PUSHVARVAR = 106, NK_PARMSPUSHVARVAR = 107, NK_NGPUSHVARVAR = 108,
};

struct Node {
    double number;
    union {
        LoopState* loop_states;   // FOREACH
        intptr_t aux;             // second number of other kinds
    };
    char* text;
    uint32_t text_hash;
    uint32_t kind;
    uint32_t source_file;
    uint32_t line;
    uint32_t column;
    uint8_t private_flag;
    uint32_t ns;
    Handler handler;
    Handler inner;                // own routine of a node with a prefix action
    uint8_t jump_target;
    uint8_t deferred_body;        // STARTPROC: body built on the first call
    uint8_t number_state;         // STARTPROC: see NumberState (vm/number_function.h)
    Node* target;
    Var* cached_var;
    Var* cached_scope;
    Node* next;
    Node* prev;
    // Second-operand cache of fused two-variable nodes (the first name sits
    // at the address in the number field).
    uint32_t text2_hash;
    union {
        Var* cached_var2;
        struct NumberFunction* number_function;   // STARTPROC: its lowered form
    };
    Var* cached_scope2;
    // Positions (head = 1, 0 = unknown) of the cached records in their local
    // scope: another recycled scope of the procedure has its records in the
    // same order, so recursion finds them without a lookup by name.
    uint16_t cached_pos;
    uint16_t cached_pos2;
    // STARTPROC: newest recycled local scope of this procedure.
    struct RecycledScope* recycled;
};

enum CellFlag : uint32_t {
    CF_BYREF = 0x1,
    CF_WIDE = 0x2,
    CF_MATRIX = 0x10,
    CF_LIST_ELEMENT = 0x10000000,
    // An object a returning procedure handed over; a temporary of the
    // caller's level owns it until an assignment takes it.
    CF_OBJECT_RESULT = 0x20000000,
};

struct Cell {
    double number;
    void* data;
    Var* var;
    void* slot;
    uint32_t flags;
    uint16_t type_mark;
    OwnedBlock* temp_blocks;
    Cell* down;
    Cell* up;
    uint32_t depth;           // position from the bottom cell (0); fixed per cell
    // With CF_LIST_ELEMENT: the element the index chose. Set only by element
    // addressing; the element may since have been deleted, so it is looked
    // for in the list before it is used.
    ListElement* element;
};

struct Temporary {
    void* block;
    uint32_t level;
    uint8_t is_object;        // block is the head of an object to destroy
    Temporary* older;
    Temporary* newer;
};

struct RecycledScope {
    Var* head;
    Node* proc;
    uint8_t in_use;
    RecycledScope* next;
    RecycledScope* prev;
    RecycledScope* next_same_proc;
};

struct ProcRecord {
    char* name;          // signature, e.g. "DESTROY(0,0)"
    Node* start;
    uint8_t param_count;
    uint8_t is_function;
    uint8_t variadic;
    uint8_t forward;
    uint8_t member_or_private;
    uint8_t ns;
};

struct CaseRegister {
    void* data;
    double number;
};

struct ClassRecord;
struct FormList;

constexpr int kMaxSaveMarks = 1024;
constexpr int kMaxCaseRegisters = 1024;
constexpr int kMaxProcedures = 4096;

struct App {
    Cell* stack_top;
    Cell* save_marks[kMaxSaveMarks];
    uint32_t save_mark_count;
    char* name;
    char* path;
    Node* first_node;
    Node* code_buffer;
    uint32_t code_size;
    Var* globals;
    CaseRegister case_registers[kMaxCaseRegisters];
    ProcRecord* procs[kMaxProcedures];
    uint32_t proc_count;
    FormList* forms;
    uint32_t start_time;
    uint8_t range_mode;
    uint8_t explicit_mode;
    RecycledScope* recycled;
    arena::Heap* heap;
    int32_t run_mode;
    uint8_t debug_info;
    ClassRecord* classes;
    App* parent;
    uint64_t profile_mark;
    Temporary* temporaries;
    uint32_t call_depth;
    App* prev;
    App* next;
    // Save marks beyond the fixed array (deep recursion), ordinary heap.
    Cell** extra_marks;
    uint32_t extra_mark_capacity;
    Cell* bottom;             // bottom cell of the stack
    uint8_t freed;            // unloaded while still running; released when it unwinds
    // Made by app_create_nested: heap, stack and global list are the
    // parent's, and freeing the image leaves them to the parent.
    uint8_t shares_parent;
    // Procedure bodies still to be built (compiler-owned), or null.
    void* deferred_build;
};

constexpr int kMaxTryDepth = 1024;

// Process-wide registers of the machine.
struct Machine {
    App* app;                 // current application
    Node* node;               // current node
    uint8_t stop;
    App* exiting_app;
    Var* local_scope;         // current local scope (list head)
    Var* object;              // member list of the object whose method runs
    Var* pending_object;
    const char* proc_name;
    uint8_t start_skip;
    uint32_t try_depth;
    Node* try_stack[kMaxTryDepth];
    uint8_t for_start;
    uint8_t foreach_start;
    App* apps;                // application list, load order
    // Registers of the variable store.
    uint8_t no_explicit_check;
    uint8_t no_alias;
    Var* last_member_list;
    uint8_t not_a_number;     // set by the last text-to-number conversion
    uint8_t assign_push;      // one-shot: the next assignment also pushes its value
    uint8_t exception_pending; // a processor exception unwinds to the activation owning the TRY
};

extern Machine vm;

// Parameter stack of the current application: see vm/param_stack.h.
void drop_cell_blocks(Cell* c);   // frees a dropped cell's temporary blocks

// Temporaries: blocks freed when the given call level ends (-1: current).
Temporary* add_temporary(App* app, void* block, long level = -1);
void free_temporaries(App* app, uint32_t level);
// Objects handed over by RETURN: owned by a temporary of the given level
// until claimed; destroyed (destructor once) when the level's temporaries go.
void add_result_object(App* app, Var* head, long level);
bool move_result_object(App* app, Var* head, long level);   // false: not a result object
bool claim_result_object(App* app, Var* head);              // true: caller now owns it
void destroy_result_object(App* app, Var* head);            // a result nobody took

// Runs a procedure from its STARTPROC node; returns the local scope used.
Var* run_procedure(App* app, Node* start, Var* scope);
// Bytes of this thread's stack left above the floor at which nested calls
// are refused ("the stack is exhausted").
size_t stack_room();

// Reads a cell as a number / as text (temporaries hold converted texts).
double cell_text_number(const Cell* c);
inline double cell_number(const Cell* c) { return c->data ? cell_text_number(c) : c->number; }
const char* cell_text(const Cell* c);

// Pushes a copy of a cell's value parts (not its temporary blocks).
Cell* push_copy(const Cell* c);
// Bottom cell of the current application's stack.
Cell* stack_bottom();

// Runtime error report; without may_continue the current procedure stops.
void report_runtime_error(bool may_continue, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Text made for the current call depth (freed when that level ends).
char* new_temp_text(size_t length);            // length + 1 bytes, zeroed
char16_t* new_temp_wide(size_t length);        // length + 1 units, zeroed

}  // namespace zal

#include "vm/param_stack.h"
