// The database server over SQLite: ZAL.Connection (open a database file,
// execute statements, query, transactions), ZAL.Command (a statement with
// parameters on a connection) and the recordsets they return (rows read
// whole, a current row moved with MoveFirst/MoveNext/MovePrevious/MoveLast,
// EOF and BOF tests, fields by name or position). Failures raise
// exceptions whose description is SQLite's message.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "com/server_kit.h"
#include "com/servers/server_entry.h"

using namespace zal::com;
using namespace zal::com::kit;
using namespace zal::com::declare;

namespace {

// Passed to every DispatchObject this server builds: connections, commands, recordsets and field
// collections.
std::atomic<long> g_live{0};

constexpr GUID kLibId = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x00);
constexpr CLSID kConnectionClsid = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x01);
constexpr CLSID kCommandClsid = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x02);
constexpr IID kConnectionIid = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x11);
constexpr IID kCommandIid = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x12);
constexpr IID kRecordsetIid = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x13);
constexpr IID kFieldsIid = make_guid(0x5A414C00, 0x0002, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xDB, 0x14);
// Source name given to every exception this server raises.
constexpr const char16_t* kSource = u"ZAL.Database";

// Positions in the types list that make_db_library builds. The coclasses name their default
// interface by these indices, and each object picks its table by them, so the list must keep this
// order.
enum Types : uint32_t { T_CONNECTION, T_COMMAND, T_RECORDSET, T_FIELDS };

// Member ids restart at 1 for each interface, so equal numbers mean different members on different
// types. Each call method switches only over the ids of its own type.
enum Id : DISPID {
    C_OPEN = 1, C_CLOSE, C_EXECUTE, C_QUERY, C_BEGIN, C_COMMIT, C_ROLLBACK, C_IS_OPEN, C_LAST_ID, C_CHANGES,
    M_CONNECTION = 1, M_TEXT, M_SET_PARAMETER, M_CLEAR_PARAMETERS, M_EXECUTE, M_EXECUTE_QUERY,
    R_MOVE_FIRST = 1, R_MOVE_NEXT, R_MOVE_PREVIOUS, R_MOVE_LAST, R_EOF, R_BOF, R_RECORD_COUNT, R_FIELD_COUNT,
    R_FIELD_NAME, R_FIELD, R_FIELDS, R_POSITION,
    F_COUNT = 1,
};

// Declares a property getter. The runtime treats it as a read access rather than a method call.
FuncTable get(const char16_t* name, DISPID id, VARTYPE result, std::vector<ParamTable> params = {}) {
    return fn(name, id, result, std::move(params), INVOKE_PROPERTYGET);
}

// Describes the four dispatch interfaces and the two creatable classes. Connection and Command can
// be created directly; recordsets and field collections are reached only through the members that
// return them.
std::shared_ptr<const LibraryTable> make_db_library() {
    auto lib = std::make_shared<LibraryTable>();
    lib->guid = kLibId;
    lib->name = u"ZalDatabase";
    TypeTable connection{kConnectionIid, u"IConnection", u"", TKIND_DISPATCH, 0, {}, {}, {}, {}};
    connection.funcs = {
        fn(u"Open", C_OPEN, VT_BOOL, {p(u"path", VT_BSTR)}), fn(u"Close", C_CLOSE, VT_HRESULT),
        fn(u"Execute", C_EXECUTE, VT_I4, {p(u"sql", VT_BSTR)}), fn(u"Query", C_QUERY, VT_DISPATCH, {p(u"sql", VT_BSTR)}),
        fn(u"BeginTrans", C_BEGIN, VT_HRESULT), fn(u"CommitTrans", C_COMMIT, VT_HRESULT),
        fn(u"RollbackTrans", C_ROLLBACK, VT_HRESULT), get(u"IsOpen", C_IS_OPEN, VT_BOOL),
        get(u"LastInsertId", C_LAST_ID, VT_R8), get(u"Changes", C_CHANGES, VT_I4),
    };
    TypeTable command{kCommandIid, u"ICommand", u"", TKIND_DISPATCH, 0, {}, {}, {}, {}};
    command.funcs = {
        fn(u"ActiveConnection", M_CONNECTION, VT_HRESULT, {p(u"connection", VT_DISPATCH)}, INVOKE_PROPERTYPUT),
        fn(u"CommandText", M_TEXT, VT_HRESULT, {p(u"sql", VT_BSTR)}, INVOKE_PROPERTYPUT),
        get(u"CommandText", M_TEXT, VT_BSTR),
        fn(u"SetParameter", M_SET_PARAMETER, VT_HRESULT, {p(u"index", VT_I4), p(u"value", VT_VARIANT)}),
        fn(u"ClearParameters", M_CLEAR_PARAMETERS, VT_HRESULT),
        fn(u"Execute", M_EXECUTE, VT_I4), fn(u"ExecuteQuery", M_EXECUTE_QUERY, VT_DISPATCH),
    };
    TypeTable recordset{kRecordsetIid, u"IRecordset", u"", TKIND_DISPATCH, 0, {}, {}, {}, {}};
    recordset.funcs = {
        fn(u"MoveFirst", R_MOVE_FIRST, VT_HRESULT), fn(u"MoveNext", R_MOVE_NEXT, VT_HRESULT),
        fn(u"MovePrevious", R_MOVE_PREVIOUS, VT_HRESULT), fn(u"MoveLast", R_MOVE_LAST, VT_HRESULT),
        get(u"EOF", R_EOF, VT_BOOL), get(u"BOF", R_BOF, VT_BOOL), get(u"RecordCount", R_RECORD_COUNT, VT_I4),
        get(u"FieldCount", R_FIELD_COUNT, VT_I4), get(u"FieldName", R_FIELD_NAME, VT_BSTR, {p(u"index", VT_I4)}),
        get(u"Field", R_FIELD, VT_VARIANT, {p(u"key", VT_VARIANT)}), get(u"Fields", R_FIELDS, VT_DISPATCH),
        get(u"Position", R_POSITION, VT_I4),
    };
    TypeTable fields{kFieldsIid, u"IFields", u"", TKIND_DISPATCH, 0, {}, {}, {}, {}};
    // Item has DISPID_VALUE, so it is the default member and fields("name") reaches it without
    // naming Item.
    fields.funcs = {get(u"Item", DISPID_VALUE, VT_BYREF | VT_VARIANT, {p(u"key", VT_VARIANT)}),
                    get(u"Count", F_COUNT, VT_I4)};
    TypeTable connection_class{kConnectionClsid, u"Connection", u"", TKIND_COCLASS, 0, {}, {}, {{T_CONNECTION, IMPLTYPEFLAG_FDEFAULT}}, {}};
    TypeTable command_class{kCommandClsid, u"Command", u"", TKIND_COCLASS, 0, {}, {}, {{T_COMMAND, IMPLTYPEFLAG_FDEFAULT}}, {}};
    lib->types = {connection, command, recordset, fields, connection_class, command_class};
    return lib;
}

// The table is built once, on first use, and shared by every object of this server. Function-local
// static initialisation in C++ runs only once, even when first calls race.
const std::shared_ptr<const LibraryTable>& db_library() {
    static const std::shared_ptr<const LibraryTable> lib = make_db_library();
    return lib;
}

// Converts UTF-16 to UTF-8 for SQLite. A valid surrogate pair is combined into one code point. For
// example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as F0 9F 98
// 80. An unpaired surrogate becomes U+FFFD.
std::string utf8_of(std::u16string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        // The code point's size picks the UTF-8 form: 1 byte below 0x80, 2 below 0x800, 3 below
        // 0x10000, otherwise 4.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 63));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 63));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        }
    }
    return out;
}

// Converts UTF-8 from SQLite to UTF-16. It reads n bytes rather than stopping at a terminator, so
// text with embedded zero bytes converts whole.
std::u16string utf16_of(const unsigned char* s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n;) {
        uint32_t c = s[i];
        // The lead byte fixes the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4. Any other lead byte gives 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // An unknown lead byte, or a sequence cut off by the end of the input, yields U+FFFD and
        // skips only that one byte, so decoding resumes at the next byte.
        if (len == 0 || i + len > n) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (len > 1) {
            // Strips the length bits from the lead byte with 0x7F >> len (0x1F, 0x0F, 0x07). Each
            // continuation byte then adds its low six bits. For example, C3 A9 gives (3 << 6) |
            // 0x29 = 0xE9.
            c &= 0x7F >> len;
            for (size_t k = 1; k < len; ++k) c = (c << 6) | (s[i + k] & 63);
        }
        i += len;
        // Code points above the BMP are split back into a high and a low surrogate.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Raises E_FAIL with SQLite's current message for this handle. The fallback text is used only when
// there is no handle at all.
HRESULT db_error(EXCEPINFO* e, sqlite3* db, const char* fallback = "the database is not open") {
    const char* message = db ? sqlite3_errmsg(db) : fallback;
    std::u16string text = utf16_of(reinterpret_cast<const unsigned char*>(message), std::strlen(message));
    return raise(e, kSource, text, E_FAIL);
}

// A shared open database: the connection and every command and recordset
// made on it hold it, so closing the connection object early is safe.
struct Database {
    // Closed with sqlite3_close_v2 when the last holder drops. That call defers the close until
    // all prepared statements are finalised.
    sqlite3* db = nullptr;
    // Starts at 1 for the Connection that opened the file. Each Command given that connection adds
    // one through hold.
    std::atomic<long> refs{1};
    void hold() { ++refs; }
    void drop() {
        if (--refs == 0) {
            if (db) sqlite3_close_v2(db);
            delete this;
        }
    }
};

class Fields;

// Rows are copied into VARIANTs when the query runs, so reading or moving through a recordset
// never touches SQLite again.
class Recordset final : public DispatchObject {
public:
    Recordset() : DispatchObject(db_library(), T_RECORDSET, g_live) {}
    std::vector<std::u16string> names;
    // One vector per row, each with exactly names.size() entries. The VARIANTs belong to the
    // recordset and are cleared in its destructor.
    std::vector<std::vector<VARIANT>> rows;
    long position = 0;   // rows.size() past the end, -1 before the first

    ~Recordset() override {
        for (auto& row : rows)
            for (VARIANT& v : row) zalcom_variant_clear(&v);
    }

    // Reads every row of the statement.
    HRESULT fill(sqlite3_stmt* st, sqlite3* db, EXCEPINFO* e) {
        // Names are taken before stepping, so a query that returns no rows still reports its
        // columns and FieldCount.
        int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            const char* name = sqlite3_column_name(st, c);
            names.push_back(utf16_of(reinterpret_cast<const unsigned char*>(name ? name : ""), name ? std::strlen(name) : 0));
        }
        int rc;
        // Steps until SQLite stops giving rows. Anything other than SQLITE_DONE, such as a
        // constraint or I/O error, raises SQLite's message. Rows read before the error stay in the
        // recordset, which the caller then releases.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<VARIANT> row(size_t(columns), VARIANT{});
            for (int c = 0; c < columns; ++c) read_column(st, c, row[size_t(c)]);
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) return db_error(e, db);
        // A filled recordset starts on its first row. With no rows, position 0 already counts as
        // EOF.
        position = 0;
        return S_OK;
    }

    // True only when position names an existing row, so field reads fail with DISP_E_BADINDEX at
    // BOF or EOF.
    bool at_row() const { return position >= 0 && size_t(position) < rows.size(); }

    // The field a name (any case) or a 0-based position names, or -1.
    long field_index(const VARIANT& key) const {
        // A BSTR key is matched by name ignoring case, and the first match wins when names repeat.
        // Any other key is converted to an integer and taken as a 0-based column number.
        const VARIANT& k = deref(key);
        if (k.vt == VT_BSTR) {
            for (size_t i = 0; i < names.size(); ++i)
                if (same_name_nocase(names[i], bstr_view(k.bstrVal))) return long(i);
            return -1;
        }
        long i = int_of(k);
        return i >= 0 && size_t(i) < names.size() ? i : -1;
    }

    // An unknown field is checked before the row, but both give DISP_E_BADINDEX. With a null
    // result pointer, the call only checks that the field exists.
    HRESULT field_value(const VARIANT& key, VARIANT* result) {
        long f = field_index(key);
        if (f < 0) return DISP_E_BADINDEX;
        if (!at_row()) return DISP_E_BADINDEX;
        if (result) zalcom_variant_copy(result, &rows[size_t(position)][size_t(f)]);
        return S_OK;
    }

protected:
    HRESULT call(const FuncTable& m, Call& c) override;

private:
    // Maps SQLite's storage class for this row to a VARIANT. The type can differ from row to row
    // in the same column.
    static void read_column(sqlite3_stmt* st, int c, VARIANT& v) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 n = sqlite3_column_int64(st, c);
            // Integers that fit 32 bits become VT_I4. Larger ones become VT_R8, so 3000000000
            // comes back as the double 3e9.
            if (n >= INT32_MIN && n <= INT32_MAX) {
                v.vt = VT_I4;
                v.lVal = int32_t(n);
            } else {
                v.vt = VT_R8;
                v.dblVal = double(n);
            }
            break;
        }
        case SQLITE_FLOAT: v.vt = VT_R8; v.dblVal = sqlite3_column_double(st, c); break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(st, c);
            v.vt = VT_BSTR;
            // sqlite3_column_bytes is read after sqlite3_column_text, so the length matches the
            // UTF-8 text just fetched.
            v.bstrVal = bstr_from(utf16_of(text, size_t(sqlite3_column_bytes(st, c))));
            break;
        }
        case SQLITE_BLOB: {
            int n = sqlite3_column_bytes(st, c);
            // A blob becomes a byte SAFEARRAY of its length. For an empty blob, n is 0 and nothing
            // is copied.
            SAFEARRAY* a = zalcom_safearray_create(VT_UI1, 0, uint32_t(n));
            if (a && n > 0) std::memcpy(a->data, sqlite3_column_blob(st, c), size_t(n));
            v.vt = VT_ARRAY | VT_UI1;
            v.parray = a;
            break;
        }
        // SQL NULL, and any other storage class, becomes VT_NULL.
        default: v.vt = VT_NULL; break;
        }
    }
};

// Item/Count view over a recordset's current row. It shares the recordset's position, so moving
// the recordset changes what Item returns.
class Fields final : public DispatchObject {
public:
    // Holds a reference to the recordset, so the recordset outlives any collection taken from it.
    explicit Fields(Recordset* owner) : DispatchObject(db_library(), T_FIELDS, g_live), owner_(owner) { owner_->AddRef(); }
    ~Fields() override { owner_->Release(); }

protected:
    HRESULT call(const FuncTable& m, Call& c) override {
        if (m.id == F_COUNT) return set_i4(c.result, int32_t(owner_->names.size())), S_OK;
        // Apart from Count, the only member this interface declares is Item, which goes straight
        // to the recordset's field lookup.
        return owner_->field_value(c.arg(0), c.result);
    }

private:
    Recordset* owner_;
};

// Positions run from -1 (BOF) to rows.size() (EOF). The moves stop at those bounds instead of
// failing. For example, with 3 rows at position 2, MoveNext gives 3 and EOF becomes true; a
// further MoveNext stays at 3.
HRESULT Recordset::call(const FuncTable& m, Call& c) {
    VARIANT* r = c.result;
    auto set_bool = [r](bool b) {
        if (r) r->vt = VT_BOOL, r->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    };
    long count = long(rows.size());
    switch (m.id) {
    case R_MOVE_FIRST: position = 0; return S_OK;
    case R_MOVE_NEXT: if (position < count) ++position; return S_OK;
    case R_MOVE_PREVIOUS: if (position >= 0) --position; return S_OK;
    // On an empty recordset, MoveLast leaves position at -1, and BOF is reported.
    case R_MOVE_LAST: position = count - 1; return S_OK;
    case R_EOF: set_bool(position >= count); return S_OK;
    // BOF is also true whenever there are no rows, whatever the position.
    case R_BOF: set_bool(position < 0 || count == 0); return S_OK;
    case R_RECORD_COUNT: set_i4(r, int32_t(count)); return S_OK;
    case R_FIELD_COUNT: set_i4(r, int32_t(names.size())); return S_OK;
    case R_FIELD_NAME: {
        // FieldName takes only a 0-based number. Unlike Field, it does not accept a name.
        int32_t i = int_of(c.arg(0));
        if (i < 0 || size_t(i) >= names.size()) return DISP_E_BADINDEX;
        set_text(r, names[size_t(i)]);
        return S_OK;
    }
    case R_FIELD: return field_value(c.arg(0), r);
    case R_FIELDS: {
        // Each Fields read builds a new collection object. AddRef gives it its first reference
        // before it is stored in the result.
        auto* f = new Fields(this);
        f->AddRef();
        set_dispatch(r, f);
        return S_OK;
    }
    case R_POSITION: set_i4(r, int32_t(position)); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

// Binds parameters (1-based) and runs a statement: into a recordset when
// one is given, else to completion.
HRESULT run(sqlite3* db, const std::u16string& sql, const std::vector<VARIANT>& params, Recordset* into, EXCEPINFO* e) {
    // Without an open handle, the call raises the "not open" message.
    if (!db) return db_error(e, nullptr);
    std::string text = utf8_of(sql);
    const char* rest = text.c_str();
    const char* end = text.c_str() + text.size();
    HRESULT hr = S_OK;
    // Every statement of the text runs; a recordset takes the rows of the last.
    while (rest < end && hr == S_OK) {
        sqlite3_stmt* st = nullptr;
        // Prepares one statement at a time and moves rest past it. A syntax error raises at once,
        // and statements that already ran stay applied.
        if (sqlite3_prepare_v2(db, rest, int(end - rest), &st, &rest) != SQLITE_OK) return db_error(e, db);
        // A null statement with SQLITE_OK means only blanks or comments were left, so the loop
        // ends.
        if (!st) break;
        int wanted = sqlite3_bind_parameter_count(st);
        // The same parameter list is bound, from index 1, to every statement in the text. Slots
        // without a value stay unbound, and SQLite reads unbound slots as NULL.
        for (int i = 1; i <= wanted && size_t(i) <= params.size(); ++i) {
            const VARIANT& v = deref(params[size_t(i - 1)]);
            switch (v.vt) {
            case VT_EMPTY: case VT_NULL: sqlite3_bind_null(st, i); break;
            case VT_BSTR: {
                std::string s = utf8_of(bstr_view(v.bstrVal));
                // SQLITE_TRANSIENT makes SQLite copy the text, because s is destroyed at the end
                // of this case.
                sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case VT_R4: case VT_R8: case VT_DATE: sqlite3_bind_double(st, i, number_of(v)); break;
            // Any other type is converted to a number and truncated to a 64-bit integer.
            default: sqlite3_bind_int64(st, i, sqlite3_int64(number_of(v))); break;
            }
        }
        bool last = true;
        // A statement counts as last when only spaces, tabs, line breaks and semicolons follow it.
        // In "INSERT ...; SELECT ...;" the INSERT runs to completion and the SELECT fills the
        // recordset.
        for (const char* q = rest; q < end; ++q)
            if (*q != ' ' && *q != '\n' && *q != '\r' && *q != '\t' && *q != ';') last = false;
        if (into && last) {
            hr = into->fill(st, db, e);
        } else {
            int rc;
            // Rows of statements that are not kept are stepped through and discarded.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) hr = db_error(e, db);
        }
        // Every prepared statement is finalised, including one whose step or fill failed.
        sqlite3_finalize(st);
    }
    return hr;
}

// The recordset gets its reference before running, so Release on failure destroys it along with
// any rows it read.
HRESULT query(Database* d, const std::u16string& sql, const std::vector<VARIANT>& params, VARIANT* r, EXCEPINFO* e) {
    auto* rs = new Recordset();
    rs->AddRef();
    // A null Database passes a null handle, which raises the "not open" error.
    HRESULT hr = run(d ? d->db : nullptr, sql, params, rs, e);
    if (failed(hr)) {
        rs->Release();
        return hr;
    }
    set_dispatch(r, rs);
    return S_OK;
}

// Owns one reference to the current Database. Opening again or closing drops it, while Commands
// bound earlier keep their own references.
class Connection final : public DispatchObject {
public:
    Connection() : DispatchObject(db_library(), T_CONNECTION, g_live) {}
    ~Connection() override { close(); }
    Database* database() const { return db_; }

protected:
    HRESULT call(const FuncTable& m, Call& c) override {
        VARIANT* r = c.result;
        switch (m.id) {
        case C_OPEN: {
            // Any database already open is let go first, so Open on an open connection switches
            // files.
            close();
            // Programs write paths with '\\' between folders.
            std::string path = utf8_of(text_of(c.arg(0)));
            for (char& ch : path)
                if (ch == '\\') ch = '/';
            auto* d = new Database();
            // Creates the file when it does not exist. SQLite normally returns a handle even when
            // opening fails, so the message comes from that handle and drop then closes it.
            if (sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
                HRESULT hr = db_error(c.excep, d->db);
                d->drop();
                return hr;
            }
            db_ = d;
            // Open reports true only on success; every failure raises an exception instead.
            if (r) r->vt = VT_BOOL, r->boolVal = VARIANT_TRUE;
            return S_OK;
        }
        case C_CLOSE: close(); return S_OK;
        case C_EXECUTE: {
            if (!db_) return db_error(c.excep, nullptr);
            HRESULT hr = run(db_->db, text_of(c.arg(0)), {}, nullptr, c.excep);
            // The count is sqlite3_changes, the rows touched by the last completed INSERT, UPDATE
            // or DELETE. With several statements in the text, only the last one's changes are
            // reported.
            if (succeeded(hr)) set_i4(r, sqlite3_changes(db_->db));
            return hr;
        }
        case C_QUERY: return query(db_, text_of(c.arg(0)), {}, r, c.excep);
        case C_BEGIN: return exec("BEGIN", c.excep);
        case C_COMMIT: return exec("COMMIT", c.excep);
        case C_ROLLBACK: return exec("ROLLBACK", c.excep);
        case C_IS_OPEN:
            if (r) r->vt = VT_BOOL, r->boolVal = db_ ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case C_LAST_ID:
            // The rowid is returned as a double, so 64-bit rowids survive exactly up to 2^53.
            if (r) r->vt = VT_R8, r->dblVal = db_ ? double(sqlite3_last_insert_rowid(db_->db)) : 0;
            return S_OK;
        case C_CHANGES: set_i4(r, db_ ? sqlite3_changes(db_->db) : 0); return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    HRESULT exec(const char* sql, EXCEPINFO* e) {
        if (!db_) return db_error(e, nullptr);
        // Transaction statements run directly through sqlite3_exec. A nested BEGIN, or a COMMIT
        // with no transaction open, raises SQLite's message.
        return sqlite3_exec(db_->db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? S_OK : db_error(e, db_->db);
    }
    void close() {
        if (db_) db_->drop();
        db_ = nullptr;
    }
    Database* db_ = nullptr;
};

// Keeps SQL text and parameters between runs. Execute and ExecuteQuery may be called repeatedly
// with the same or changed values until ClearParameters.
class Command final : public DispatchObject {
public:
    Command() : DispatchObject(db_library(), T_COMMAND, g_live) {}
    ~Command() override {
        clear_parameters();
        if (db_) db_->drop();
    }

protected:
    HRESULT call(const FuncTable& m, Call& c) override {
        switch (m.id) {
        case M_CONNECTION: {
            // Only a connection of this server is accepted.
            const VARIANT& v = deref(c.arg(0));
            Connection* connection = nullptr;
            // A dispatch object is accepted only when it answers the connection interface IID,
            // which only Connection objects of this server declare. That is why the cast to
            // Connection follows.
            if (v.vt == VT_DISPATCH && v.pdispVal) {
                IUnknown* probe = nullptr;
                if (succeeded(v.pdispVal->QueryInterface(kConnectionIid, reinterpret_cast<void**>(&probe))) && probe) {
                    connection = static_cast<Connection*>(static_cast<IDispatch*>(probe));
                    // The probe reference is released at once. The command keeps the Database
                    // alive through hold, not the Connection object.
                    probe->Release();
                }
            }
            // A closed connection is refused as well, since it has no Database to share.
            if (!connection || !connection->database()) return raise(c.excep, kSource, u"not an open connection", E_INVALIDARG);
            if (db_) db_->drop();
            db_ = connection->database();
            // Holding the Database lets the command keep running after its Connection is closed or
            // released.
            db_->hold();
            return S_OK;
        }
        case M_TEXT:
            // CommandText put and get share one id, so the invoke kind tells them apart.
            if (m.kind == INVOKE_PROPERTYPUT) sql_ = text_of(c.arg(0));
            else set_text(c.result, sql_);
            return S_OK;
        case M_SET_PARAMETER: {
            int32_t index = int_of(c.arg(0));
            // Parameters are numbered from 1, as in SQLite's binding.
            if (index < 1 || index > 999) return DISP_E_BADINDEX;
            // Growing the list fills skipped slots with empty VARIANTs, which bind as NULL. For
            // example, SetParameter(3, x) on an empty list leaves slots 1 and 2 NULL.
            if (params_.size() < size_t(index)) params_.resize(size_t(index), VARIANT{});
            zalcom_variant_copy(&params_[size_t(index - 1)], &deref(c.arg(1)));
            return S_OK;
        }
        case M_CLEAR_PARAMETERS: clear_parameters(); return S_OK;
        case M_EXECUTE: {
            // Without ActiveConnection set, the call raises the "not open" message.
            if (!db_) return db_error(c.excep, nullptr);
            HRESULT hr = run(db_->db, sql_, params_, nullptr, c.excep);
            if (succeeded(hr)) set_i4(c.result, sqlite3_changes(db_->db));
            return hr;
        }
        // A null db_ reaches run as a null handle and raises the "not open" error.
        case M_EXECUTE_QUERY: return query(db_, sql_, params_, c.result, c.excep);
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    void clear_parameters() {
        for (VARIANT& v : params_) zalcom_variant_clear(&v);
        params_.clear();
    }
    Database* db_ = nullptr;
    std::u16string sql_;
    std::vector<VARIANT> params_;
};

// Connection and Command are not controls, so they register as plain classes. Each factory returns
// a new object with no references.
const ServerClass kClasses[] = {
    {kConnectionClsid, "ZAL.Connection", false, []() -> IUnknown* { return static_cast<IDispatch*>(new Connection()); }},
    {kCommandClsid, "ZAL.Command", false, []() -> IUnknown* { return static_cast<IDispatch*>(new Command()); }},
};

}  // namespace

// Exports class lookup, registration and unregistration over kClasses.
ZAL_SERVER_ENTRY_POINTS(kClasses)
