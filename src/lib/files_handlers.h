// The routines of the file, path and stream built-ins, by registry name.
#pragma once

namespace zal {

struct Node;

// Whole files.
void bi_loadstr(Node*);
void bi_wloadstr(Node*);
void bi_savestr(Node*);
void bi_wsavestr(Node*);
// Streams.
void bi_fopen(Node*);
void bi_fclose(Node*);
void bi_feof(Node*);
void bi_ferror(Node*);
void bi_fflush(Node*);
void bi_ftell(Node*);
void bi_fseek(Node*);
void bi_fgetpos(Node*);
void bi_fsetpos(Node*);
void bi_fread(Node*);
void bi_fwrite(Node*);
void bi_writestring(Node*);
void bi_readstring(Node*);
// Existence and paths.
void bi_fileexists(Node*);
void bi_directoryexists(Node*);
void bi_extractfilename(Node*);
void bi_extractfilepath(Node*);
void bi_extractfiledrive(Node*);
void bi_extractfileext(Node*);
// Debug log.
void bi__debuglog(Node*);

}  // namespace zal
