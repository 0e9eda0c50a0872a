/*
 * Parses the bytes of a binary type library into a LibraryTable. A Reader borrows the byte vector:
 * read_directory checks the header and records the segment bounds, then read fills in the library
 * fields and calls read_type for each type record. Every byte access goes through i32, i16 or
 * in_segment, and any of these throws Failure on a bad offset. read_type_library turns that
 * exception into false plus a reason, and load_type_library wraps a successful result in a
 * TableTypeLib.
 */
#include "com/typelib_reader.h"

#include <fstream>
#include <iterator>

#include "com/table_type_info.h"

namespace zal::com {

namespace {

constexpr int32_t kMagic1 = 0x5446534D;   // "MSFT"
constexpr int32_t kMagic2 = 0x00010002;
constexpr size_t kHeaderBytes = 0x54;
constexpr size_t kTypeInfoBytes = 0x64;
constexpr int kSegments = 15;
enum Segment { SEG_TYPEINFO, SEG_IMPINFO, SEG_IMPFILES, SEG_REF, SEG_GUIDHASH, SEG_GUID, SEG_NAMEHASH, SEG_NAME,
               SEG_STRING, SEG_TYPEDESC, SEG_ARRAYDESC, SEG_CUSTDATA, SEG_CDGUIDS };
// These limits cap the allocation size and recursion depth that a damaged count or a cyclic type
// description could otherwise drive.
constexpr int32_t kMaxTypes = 4096;
constexpr int32_t kMaxMembers = 4096;
constexpr int kMaxArgs = 256;
constexpr int kMaxDepth = 16;

struct Failure {
    std::string why;
};

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& f) : f_(f) {}

    // Reads a little-endian word. The check is written as size - at < 4 so that at + 4 cannot
    // overflow. Example: with 10 bytes, at 8 leaves 2 and throws.
    int32_t i32(size_t at) const {
        if (at > f_.size() || f_.size() - at < 4) throw Failure{"truncated file"};
        return static_cast<int32_t>(uint32_t(f_[at]) | uint32_t(f_[at + 1]) << 8 | uint32_t(f_[at + 2]) << 16 |
                                    uint32_t(f_[at + 3]) << 24);
    }
    int16_t i16(size_t at) const {
        if (at > f_.size() || f_.size() - at < 2) throw Failure{"truncated file"};
        return static_cast<int16_t>(uint16_t(f_[at]) | uint16_t(f_[at + 1]) << 8);
    }

    // When the flag word at 0x14 has bit 0x100 set, four extra bytes come before the array of
    // per-type offsets. The segment directory follows that array as 16-byte entries holding offset
    // and length. Example: 3 types and no flag put the directory at 0x54 + 12 = 0x60.
    void read_directory() {
        if (i32(0) != kMagic1 || i32(4) != kMagic2) throw Failure{"not a type library"};
        type_count_ = i32(0x20);
        if (type_count_ < 0 || type_count_ > kMaxTypes) throw Failure{"bad type count"};
        size_t at = kHeaderBytes + ((i32(0x14) & 0x100) ? 4 : 0);
        offsets_at_ = at;
        at += size_t(type_count_) * 4;
        for (int s = 0; s < kSegments; ++s) {
            int32_t offset = i32(at + size_t(s) * 16);
            int32_t length = i32(at + size_t(s) * 16 + 4);
            // An absent segment is recorded as empty, so any later lookup that needs bytes from it
            // throws.
            if (offset == -1 || length <= 0) {
                seg_[s] = {0, 0};
                continue;
            }
            if (offset < 0 || size_t(offset) > f_.size() || f_.size() - size_t(offset) < size_t(length))
                throw Failure{"segment outside the file"};
            seg_[s] = {size_t(offset), size_t(length)};
        }
    }

    // A position inside a segment with n bytes available.
    size_t in_segment(int s, int32_t offset, size_t n) const {
        if (offset < 0 || size_t(offset) > seg_[s].length || seg_[s].length - size_t(offset) < n)
            throw Failure{"offset outside its table"};
        return seg_[s].offset + size_t(offset);
    }

    // An entry has a 12-byte header with the length in the low byte of its third word, followed by
    // the characters. A negative offset means no name. Example: a length word of 0x1203 gives 3
    // characters.
    std::u16string name(int32_t offset) const {
        if (offset < 0) return {};
        size_t at = in_segment(SEG_NAME, offset, 12);
        size_t len = size_t(i32(at + 8)) & 0xFF;
        size_t chars = in_segment(SEG_NAME, offset + 12, len);
        return latin(chars, len);
    }
    // An entry is a signed 16-bit length followed by that many single-byte characters.
    std::u16string text(int32_t offset) const {
        if (offset < 0) return {};
        size_t at = in_segment(SEG_STRING, offset, 2);
        int16_t len = i16(at);
        if (len < 0) throw Failure{"bad string length"};
        size_t chars = in_segment(SEG_STRING, offset + 2, size_t(len));
        return latin(chars, size_t(len));
    }
    GUID guid(int32_t offset) const {
        GUID g{};
        if (offset < 0) return g;
        size_t at = in_segment(SEG_GUID, offset, 16);
        g.data1 = uint32_t(i32(at));
        g.data2 = uint16_t(i16(at + 4));
        g.data3 = uint16_t(i16(at + 6));
        for (int k = 0; k < 8; ++k) g.data4[k] = f_[at + 8 + size_t(k)];
        return g;
    }

    // A data type: negative values hold the VARIANT type inline, others are
    // offsets of 8-byte entries of the type-description table.
    TypeRef type(int32_t dt, int depth = 0) const {
        if (depth > kMaxDepth) throw Failure{"type description too deep"};
        if (dt < 0) return TypeRef{static_cast<VARTYPE>(dt & 0xFFFF), -1};
        size_t at = in_segment(SEG_TYPEDESC, dt, 8);
        VARTYPE vt = static_cast<VARTYPE>(i32(at) & 0xFFFF);
        int32_t next = i32(at + 4);
        switch (vt) {
        case VT_PTR: {
            TypeRef inner = type(next, depth + 1);
            if (inner.vt & VT_BYREF) return TypeRef{VT_BYREF | VT_VARIANT, -1};   // pointer to pointer
            inner.vt = static_cast<VARTYPE>(inner.vt | VT_BYREF);
            return inner;
        }
        case VT_SAFEARRAY: {
            TypeRef inner = type(next, depth + 1);
            inner.vt = static_cast<VARTYPE>((inner.vt & VT_TYPEMASK) | VT_ARRAY);
            return inner;
        }
        case VT_USERDEFINED: return TypeRef{VT_USERDEFINED, type_index(next)};
        default: return TypeRef{vt, -1};
        }
    }

    // A reference is a byte offset into the type-info segment that must fall on a record boundary.
    // Example: 0xC8 is 2 times 0x64, which gives index 2.
    int32_t type_index(int32_t href) const {
        if (href < 0 || href % int32_t(kTypeInfoBytes) != 0 || href / int32_t(kTypeInfoBytes) >= type_count_)
            throw Failure{"bad type reference"};
        return href / int32_t(kTypeInfoBytes);
    }

    void read(LibraryTable& lib) {
        read_directory();
        lib.guid = guid(i32(0x08));
        lib.lcid = uint32_t(i32(0x0C));
        int32_t version = i32(0x18);
        // The version word holds the major number in its low half and the minor in its high half.
        // Example: 0x00020001 gives 1.2.
        lib.major = uint16_t(version & 0xFFFF);
        lib.minor = uint16_t(uint32_t(version) >> 16);
        lib.doc = text(i32(0x24));
        lib.name = name(i32(0x38));
        // Sized before the loop so that type_index can accept forward references, checked against
        // type_count_, while earlier types are being read.
        lib.types.resize(size_t(type_count_));
        for (int32_t i = 0; i < type_count_; ++i) read_type(i, lib.types[size_t(i)]);
    }

private:
    std::u16string latin(size_t at, size_t len) const {
        std::u16string s;
        for (size_t k = 0; k < len; ++k) s += char16_t(f_[at + k]);
        return s;
    }

    // The element word holds the function count in its low 16 bits and the variable count in its
    // high 16 bits. A coclass follows a linked list of 16-byte reference entries starting at
    // datatype1 (word 0 is the type reference, word 1 the flags, word 3 the next entry, -1 to
    // end), capped at 1024 steps.
    void read_type(int32_t i, TypeTable& t) {
        size_t at = in_segment(SEG_TYPEINFO, i * int32_t(kTypeInfoBytes), kTypeInfoBytes);
        int32_t kind = i32(at) & 0xF;
        if (kind >= TKIND_MAX) throw Failure{"bad type kind"};
        t.kind = static_cast<TYPEKIND>(kind);
        int32_t elements = i32(at + 0x18);
        int32_t funcs = elements & 0xFFFF;
        int32_t vars = int32_t(uint32_t(elements) >> 16);
        t.guid = guid(i32(at + 0x2C));
        t.type_flags = uint16_t(i32(at + 0x30));
        t.name = name(i32(at + 0x34));
        t.doc = text(i32(at + 0x3C));
        int32_t impls = i32(at + 0x4C) & 0xFFFF;
        int32_t datatype1 = i32(at + 0x54);
        if (t.kind == TKIND_COCLASS && impls > 0) {
            int32_t ref = datatype1;
            for (int n = 0; n < impls && ref != -1; ++n) {
                if (n >= 1024) throw Failure{"reference chain too long"};
                size_t r = in_segment(SEG_REF, ref, 16);
                t.impls.push_back({type_index(i32(r)), i32(r + 4)});
                ref = i32(r + 12);
            }
        }
        if (t.kind == TKIND_ALIAS) t.alias = type(datatype1);
        // A type without members never reads its member offset, so that offset may be anything.
        if (funcs + vars == 0) return;
        if (funcs > kMaxMembers || vars > kMaxMembers) throw Failure{"too many members"};
        // The member block sits at an absolute file offset, not inside a segment. It holds a
        // 4-byte length, the records, an array of ids, and then an array of name offsets, one of
        // each per member.
        int32_t memoffset = i32(at + 0x04);
        if (memoffset < 0) throw Failure{"members missing"};
        size_t block = size_t(memoffset);
        int32_t infolen = i32(block);
        // i32(block) has already thrown unless four bytes exist at block, so the subtraction
        // cannot wrap.
        if (infolen < 0 || size_t(infolen) > f_.size() - block - 4) throw Failure{"member block outside the file"};
        size_t records = block + 4;
        size_t records_end = records + size_t(infolen);
        size_t ids = records_end;
        size_t names = ids + size_t(funcs + vars) * 4;
        size_t pos = records;
        for (int32_t k = 0; k < funcs + vars; ++k) {
            if (pos + 4 > records_end) throw Failure{"member record outside its block"};
            size_t size = size_t(i32(pos) & 0xFFFF);
            // Each record begins with its own size in its low 16 bits, and pos advances by that
            // size. Functions need at least 24 bytes and variables at least 20.
            if (size < (k < funcs ? 24u : 20u) || size > records_end - pos) throw Failure{"bad member record size"};
            DISPID id = i32(ids + size_t(k) * 4);
            std::u16string member_name = name(i32(names + size_t(k) * 4));
            if (k < funcs) {
                FuncTable f;
                f.id = id;
                f.name = member_name;
                f.result = type(i32(pos + 4));
                int32_t fkccic = i32(pos + 16);
                // Invocation kind bits 2, 4 and 8 become property get, put and putref; any other
                // value is read as a plain function.
                int32_t invkind = (fkccic >> 3) & 0xF;
                f.kind = invkind == 2 ? INVOKE_PROPERTYGET : invkind == 4 ? INVOKE_PROPERTYPUT
                       : invkind == 8 ? INVOKE_PROPERTYPUTREF : INVOKE_FUNC;
                int args = i16(pos + 20);
                f.optional_count = i16(pos + 22);
                // Parameters sit at the end of the record as 12-byte entries holding type, name
                // and flags. Example: size 48 with 2 arguments starts them at pos + 24.
                if (args < 0 || args > kMaxArgs || size_t(args) * 12 > size - 24) throw Failure{"bad parameter count"};
                size_t params = pos + size - size_t(args) * 12;
                for (int a = 0; a < args; ++a) {
                    size_t p = params + size_t(a) * 12;
                    ParamTable param;
                    param.type = type(i32(p));
                    param.name = name(i32(p + 4));
                    param.flags = uint16_t(i32(p + 8));
                    f.params.push_back(std::move(param));
                }
                t.funcs.push_back(std::move(f));
            } else {
                VarTable v;
                v.id = id;
                v.name = member_name;
                v.type = type(i32(pos + 4));
                int16_t varkind = i16(pos + 12);
                if (varkind < 0 || varkind > VAR_DISPATCH) throw Failure{"bad variable kind"};
                v.kind = static_cast<VARKIND>(varkind);
                if (v.kind == VAR_CONST) v.value = constant(i32(pos + 16));
                t.vars.push_back(std::move(v));
            }
            pos += size;
        }
    }

    // A constant: inline (top bit set, the value in the low 26 bits, sign
    // extended) or an entry of the custom-data table (VARIANT type, value).
    int32_t constant(int32_t raw) const {
        if (raw < 0) {
            int32_t value = raw & 0x03FFFFFF;
            if (value & 0x02000000) value -= 0x04000000;
            return value;
        }
        // Six bytes cover a 16-bit type followed by a 32-bit value. I2 and BOOL values are read as
        // 16 bits and sign-extended.
        size_t at = in_segment(SEG_CUSTDATA, raw, 6);
        VARTYPE vt = static_cast<VARTYPE>(i16(at));
        if (vt == VT_I2 || vt == VT_BOOL) return i16(at + 2);
        return i32(at + 2);
    }

    struct Seg {
        size_t offset = 0;
        size_t length = 0;
    };
    // The Reader borrows the byte vector, so the bytes must outlive it.
    const std::vector<uint8_t>& f_;
    int32_t type_count_ = 0;
    size_t offsets_at_ = 0;
    Seg seg_[kSegments];
};

}  // namespace

// The parse fills a local table that is moved into out only on success, so a failure leaves out
// untouched and sets only why.
bool read_type_library(const std::vector<uint8_t>& file, LibraryTable& out, std::string& why) {
    try {
        Reader r(file);
        LibraryTable lib;
        r.read(lib);
        out = std::move(lib);
        return true;
    } catch (const Failure& f) {
        why = f.why;
        return false;
    }
}

// The returned library starts with one reference owned by the caller. An open failure and a parse
// failure both give TYPE_E_CANTLOADLIBRARY, and the reason is discarded.
HRESULT load_type_library(const std::string& path, ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return TYPE_E_CANTLOADLIBRARY;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto lib = std::make_shared<LibraryTable>();
    std::string why;
    if (!read_type_library(bytes, *lib, why)) return TYPE_E_CANTLOADLIBRARY;
    *out = new TableTypeLib(lib);
    return S_OK;
}

}  // namespace zal::com
