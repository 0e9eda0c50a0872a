// Built-in routines of the windows and events subsystem.
#pragma once
#include "vm/machine.h"

namespace zal {

void bi_showmessage(Node* node);
void bi_debug(Node* node);
void bi_processmessages(Node* node);
void bi_handlemessage(Node* node);

}  // namespace zal
