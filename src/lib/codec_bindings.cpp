// Built-ins of compression, encryption, checksums and regular expressions.
#include "lib/codec_handlers.h"
#include "registry/builtin_bind.h"

namespace zal {

const BuiltinBinding* codec_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"compress", bi_compress},
        {"uncompress", bi_uncompress},
        {"encrypt", bi_encrypt},
        {"crc16", bi_crc16},
        {"crc32", bi_crc32},
        {"hash", bi_hash},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
