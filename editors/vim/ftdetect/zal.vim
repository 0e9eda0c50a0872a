" ZAL sources; compiled .zac files are binary and get no file type.
autocmd BufRead,BufNewFile *.zal,*.ZAL setfiletype zal
