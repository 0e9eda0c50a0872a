// The built-ins of controls hosted in forms.
#pragma once
#include "vm/machine.h"

namespace zal::com {

void bi_activex(Node*);
void bi_freeactivex(Node*);
void bi_setactivexpos(Node*);
void bi_activexobject(Node*);
void bi_activexevents(Node*);
void bi_activexwnd(Node*);
void bi_activexdraw(Node*);

}  // namespace zal::com
