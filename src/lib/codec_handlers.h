// The routines of the compression, encryption and checksum built-ins.
#pragma once

namespace zal {

struct Node;

void bi_compress(Node*);
void bi_uncompress(Node*);
void bi_encrypt(Node*);
void bi_crc16(Node*);
void bi_crc32(Node*);
void bi_hash(Node*);

}  // namespace zal
