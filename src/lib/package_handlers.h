// The routines of the package built-ins, by registry name.
#pragma once

namespace zal {

struct Node;

void bi_openpackage(Node*);
void bi_closepackage(Node*);
void bi_savepackage(Node*);
void bi_packagechanged(Node*);
void bi_addfiletopackage(Node*);
void bi_addfiletopackageex(Node*);
void bi_deletefilefrompackage(Node*);
void bi_packagefileexists(Node*);
void bi_packagefilesize(Node*);
void bi_packagefiles(Node*);
void bi_loadpackagefile(Node*);
void bi_wloadpackagefile(Node*);
void bi_extractfilefrompackage(Node*);
void bi_extractfilefrompackageex(Node*);

}  // namespace zal
