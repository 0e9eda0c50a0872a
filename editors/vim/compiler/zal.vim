" :compiler zal, then :make checks the current file with `zal --check` and
" fills the quickfix list from its standard-error lines.
if exists("current_compiler")
  finish
endif
let current_compiler = "zal"

CompilerSet makeprg=zal\ --check\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%f:\ %trror:\ %m,%f:\ %tarning:\ %m
