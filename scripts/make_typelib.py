#!/usr/bin/env python3
"""Writes the test type library tests/unit/com/data/zaltest.tlb in the
standard binary format: header, type-info offsets, segment directory,
type-info records, member blocks, and the reference, GUID, name, string,
type-description and custom-data tables.

The library ZalTypes holds: enum Colour (Red=1, Green=2, Deep=-5, Big=100000000),
alias Handle = long, dispinterface IShape (Area() -> double, Resize(long,
BSTR*), Paint([in] Colour, [in] SAFEARRAY(BSTR)), property Name get/put,
variable Sides), coclass Shape (default IShape).
Usage: scripts/make_typelib.py [OUTPUT]"""
import struct
import sys

VT_I4, VT_R8, VT_BSTR, VT_HRESULT, VT_PTR, VT_SAFEARRAY, VT_USERDEFINED, VT_VOID = 3, 5, 8, 25, 26, 27, 29, 24
TKIND_ENUM, TKIND_DISPATCH, TKIND_COCLASS, TKIND_ALIAS = 0, 4, 5, 6
VAR_CONST, VAR_DISPATCH = 2, 3
TYPEINFO_BYTES = 0x64


def guid(text):
    p = text.strip('{}').split('-')
    return struct.pack('<IHH', int(p[0], 16), int(p[1], 16), int(p[2], 16)) + bytes.fromhex(p[3] + p[4])


def inline(vt):
    return struct.unpack('<i', struct.pack('<I', 0x80000000 | (vt << 16) | vt))[0]


class Tables:
    def __init__(self):
        self.names = bytearray()
        self.strings = bytearray()
        self.guids = bytearray()
        self.typedescs = bytearray()
        self.refs = bytearray()
        self.custdata = bytearray()

    def name(self, text):
        at = len(self.names)
        data = text.encode('latin-1')
        self.names += struct.pack('<iii', -1, -1, len(data)) + data
        while len(self.names) % 4:
            self.names += b'W'
        return at

    def string(self, text):
        at = len(self.strings)
        data = text.encode('latin-1')
        self.strings += struct.pack('<h', len(data)) + data
        while len(self.strings) % 4:
            self.strings += b'W'
        return at

    def guid(self, text):
        at = len(self.guids)
        self.guids += guid(text) + struct.pack('<ii', -1, -1)
        return at

    def typedesc(self, vt, inner):
        at = len(self.typedescs)
        self.typedescs += struct.pack('<ii', (0x7FFE << 16) | vt, inner)
        return at

    def ref(self, href, flags):
        at = len(self.refs)
        self.refs += struct.pack('<iiii', href, flags, -1, -1)
        return at

    def constant_i4(self, value):
        at = len(self.custdata)
        self.custdata += struct.pack('<hi', VT_I4, value) + b'\0\0'
        return at


def const_value(t, value):
    if -0x2000000 <= value < 0x2000000:
        return struct.unpack('<i', struct.pack('<I', 0x80000000 | (VT_I4 << 26) | (value & 0x3FFFFFF)))[0]
    return t.constant_i4(value)


def func_record(t, result, invkind, params, optional=0):
    """params: list of (datatype, name, flags)."""
    size = 24 + 12 * len(params)
    rec = struct.pack('<iiihhihh', size, result, 0, 0, 0, (invkind << 3) | (4 << 8) | 4, len(params), optional)
    for dt, name, flags in params:
        rec += struct.pack('<iii', dt, t.name(name), flags)
    return rec


def var_record(datatype, varkind, value):
    return struct.pack('<iiihhi', 20, datatype, 0, varkind, 0, value)


def build():
    t = Tables()
    lib_guid = t.guid('{5A414C00-0003-4000-8000-0000000071B0}')
    lib_name = t.name('ZalTypes')
    lib_doc = t.string('Types for the reader tests')
    types = []  # (kind, name, guid, doc, funcs, vars, members, impls, datatype1, flags)
    # 0: enum Colour
    members = [(var_record(inline(VT_I4), VAR_CONST, const_value(t, v)), 0x40000000 + i, n)
               for i, (n, v) in enumerate([('Red', 1), ('Green', 2), ('Deep', -5), ('Big', 100000000)])]
    types.append((TKIND_ENUM, 'Colour', '{5A414C00-0003-4000-8000-0000000071E0}', '', 0, 4, members, None, -1))
    # 1: alias Handle = long
    types.append((TKIND_ALIAS, 'Handle', None, '', 0, 0, [], None, inline(VT_I4)))
    # 2: dispinterface IShape
    colour = t.typedesc(VT_USERDEFINED, 0 * TYPEINFO_BYTES)
    handle = t.typedesc(VT_USERDEFINED, 1 * TYPEINFO_BYTES)
    bstr_ptr = t.typedesc(VT_PTR, inline(VT_BSTR))
    bstr_array = t.typedesc(VT_SAFEARRAY, inline(VT_BSTR))
    members = [
        (func_record(t, inline(VT_R8), 1, []), 1, 'Area'),
        (func_record(t, inline(VT_HRESULT), 1, [(handle, 'size', 1), (bstr_ptr, 'label', 3)]), 2, 'Resize'),
        (func_record(t, inline(VT_VOID), 1, [(colour, 'colour', 1), (bstr_array, 'tags', 17)], 1), 3, 'Paint'),
        (func_record(t, inline(VT_BSTR), 2, []), 4, 'Name'),
        (func_record(t, inline(VT_VOID), 4, [(inline(VT_BSTR), 'value', 1)]), 4, 'Name'),
        (var_record(inline(VT_I4), VAR_DISPATCH, 0), 5, 'Sides'),
    ]
    types.append((TKIND_DISPATCH, 'IShape', '{5A414C00-0003-4000-8000-0000000071A1}', 'A shape', 5, 1, members, None, -1))
    # 3: coclass Shape
    impl = t.ref(2 * TYPEINFO_BYTES, 1)
    types.append((TKIND_COCLASS, 'Shape', '{5A414C00-0003-4000-8000-0000000071C1}', '', 0, 0, [], 1, impl))

    header_bytes = 0x54
    n = len(types)
    directory_at = header_bytes + 4 * n
    data_at = directory_at + 15 * 16
    typeinfo_tab = bytearray()
    member_blocks = bytearray()
    block_offsets = []
    for kind, name, g, doc, funcs, nvars, members, impls, dt1 in types:
        if members:
            records = b''.join(m[0] for m in members)
            block = struct.pack('<i', len(records)) + records
            block += b''.join(struct.pack('<i', m[1]) for m in members)
            block += b''.join(struct.pack('<i', t.name(m[2])) for m in members)
            block_offsets.append(len(member_blocks))
            member_blocks += block
        else:
            block_offsets.append(None)
    segments = {}
    order = ['typeinfo', 'impinfo', 'impfiles', 'ref', 'guidhash', 'guid', 'namehash', 'name', 'string',
             'typedesc', 'arraydesc', 'custdata', 'cdguids', 'res0e', 'res0f']
    # Type-info records need the member blocks' absolute offsets: blocks come right after the records.
    typeinfo_len = TYPEINFO_BYTES * n
    blocks_at = data_at + typeinfo_len
    for i, (kind, name, g, doc, funcs, nvars, members, impls, dt1) in enumerate(types):
        memoffset = blocks_at + block_offsets[i] if block_offsets[i] is not None else -1
        guid_at = t.guid(g) if g else -1
        doc_at = t.string(doc) if doc else -1
        rec = struct.pack('<iiiiiiiiiiii', kind | (4 << 11), memoffset, 0, 0, 0, 0, funcs | (nvars << 16), 0, 0, 0, 0, guid_at)
        rec += struct.pack('<iiiiiiiiiiii', 0x1000 if kind == TKIND_DISPATCH else 0, t.name(name), 1, doc_at, 0, 0, -1,
                           (impls or 0) | (7 * 8 << 16), 4, dt1, -1, 0)
        rec += struct.pack('<i', 0)
        assert len(rec) == TYPEINFO_BYTES
        typeinfo_tab += rec
    body = bytearray(typeinfo_tab) + member_blocks
    contents = {'typeinfo': typeinfo_tab, 'ref': t.refs, 'guid': t.guids, 'name': t.names, 'string': t.strings,
                'typedesc': t.typedescs, 'custdata': t.custdata}
    at = data_at + len(body)
    for key in order:
        data = contents.get(key)
        if key == 'typeinfo':
            segments[key] = (data_at, len(typeinfo_tab))
        elif data:
            segments[key] = (at, len(data))
            body += data
            at += len(data)
        else:
            segments[key] = (-1, 0)
    header = struct.pack('<iiiiiiiiiiiiiiiiiiiii', 0x5446534D, 0x00010002, lib_guid, 0x409, 0, 1, 1 | (0 << 16), 0, n,
                         lib_doc, 0, 0, 0, 0, lib_name, -1, -1, 0x20, 0x80, -1, 0)
    offsets = b''.join(struct.pack('<i', i * TYPEINFO_BYTES) for i in range(n))
    directory = b''.join(struct.pack('<iiii', segments[k][0], segments[k][1], -1, 0x0F) for k in order)
    return header + offsets + directory + bytes(body)


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'tests/unit/com/data/zaltest.tlb'
    with open(out, 'wb') as f:
        f.write(build())
