// The variable record, its flags and the scope lists that chain records.
// Every piece of ZAL data lives in a Var; records are chained into scope
// lists (shared, application global, local, object members) whose head is
// the first record of the chain.
#pragma once
#include <cstdint>

namespace zal {

struct Node;
struct ListElement;

enum VarFlag : uint32_t {
    VF_PUBLIC = 0x00000001,
    VF_STRUCTURE_ARRAY = 0x00000002,
    VF_OWNS_DATA = 0x00000010,
    VF_WIDE = 0x00000020,
    VF_STRUCTURE = 0x00000100,
    VF_MATRIX = 0x00001000,
    VF_LIST = 0x00010000,
    VF_OBJECT = 0x00100000,
    VF_MEMORY_BLOCK = 0x01000000,
    VF_OBJECT_ELEMENTS = 0x10000000,
};

// Element type codes of array elements and structure fields; a positive
// code is the byte length of a fixed 8-bit text.
enum ElemType : int32_t {
    ET_U8 = -1,
    ET_I16 = -2,
    ET_PTR = -3,
    ET_I32 = -4,
    ET_U32 = -5,
    ET_F64 = -8,
    ET_I64 = -9,
};

// A separately allocated block whose address is stored inside a variable's
// buffer, so that it is copied and freed with the variable.
struct OwnedBlock {
    void* block;
    void* slot;      // where the block's address is stored, or null
    int32_t type;    // element type of that slot
    OwnedBlock* next;
    OwnedBlock* prev;
};

struct Var;

// One field of a structure variable, in declaration order.
struct FieldDesc {
    Var* field;
    int32_t type;
    uint32_t offset;
    uint32_t count;
    FieldDesc* prev;
    FieldDesc* next;
};

struct Var {
    char* name;             // owned upper-case name; null marks a free record
    uint32_t hash;
    double number;          // object: member-list address; pointer: the address
    void* data;             // text, block, elements, structure bytes; object: class name
    uint32_t flags;
    uint32_t field_offset;
    Var* parent;            // structure of which this is a field
    FieldDesc* fields;
    uint32_t extents[8];
    uint8_t dims;
    int32_t elem_type;
    uint32_t elem_count;
    ListElement* current;
    ListElement* pending;
    ListElement* list_first;    // list: ends and length of the element chain, valid while current is set
    ListElement* list_last;
    uint32_t list_length;
    Var* alias;
    OwnedBlock* owned;
    Node* read_proc;        // procedure references: STARTPROC nodes
    Node* write_proc;
    uint8_t dot_pos;
    uint32_t class_hash;
    uint8_t read_only;
    uint32_t elem_version;   // version of the current element when it was loaded
    uint32_t ns;
    uint8_t column_major;
    Var* scope;             // head of the list the record is linked in
    Var* prev;
    Var* next;
};

}  // namespace zal
