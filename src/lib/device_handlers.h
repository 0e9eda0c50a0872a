// The routines of the device information built-ins and reset.
#pragma once

namespace zal {

struct Node;

void bi_device(Node*);
void bi_deviceserial(Node*);
void bi_deviceowner(Node*);
void bi_reset(Node*);

}  // namespace zal
