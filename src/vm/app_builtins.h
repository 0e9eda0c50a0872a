// Registry routines of the application built-ins.
#pragma once
#include "vm/machine.h"

namespace zal {

void bi_findapp(Node*);
void bi_appname(Node*);
void bi_appsize(Node*);
void bi_appbuffer(Node*);
void bi_appform(Node*);
void bi_freeapp(Node*);
void bi_killapp(Node*);

}  // namespace zal
