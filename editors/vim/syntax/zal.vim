" Vim syntax file for ZAL sources (.zal).
" The keyword, directive and built-in lists between the LISTS lines are
" written by scripts/editor_lists.py from `zal --list-builtins`.
if exists("b:current_syntax")
  finish
endif

syntax case ignore
" Variables end in $ or %; directives start with #.
syntax iskeyword @,48-57,_,192-255,$,%,#

syn keyword zalTodo contained TODO FIXME XXX
syn match zalComment "//.*$" contains=zalTodo,@Spell
syn region zalComment start="/\*" end="\*/" contains=zalTodo,@Spell
syn region zalString start=+"+ skip=+\\.+ end=+"+ contains=zalEscape,@Spell
syn match zalEscape contained "\\."
syn match zalCharacter "'\(\\.\|[^'\\]\)'"
syn match zalNumber "\<0[xX]\x\+\>"
syn match zalNumber "\<\d\+\(\.\d\+\)\=\([eE][+-]\d\+\)\=\>"
syn match zalVariable "&\=\<\h[[:alnum:]_.]*[$%]"

" BEGIN LISTS: written by scripts/editor_lists.py from zal --list-builtins
syn keyword zalKeyword BREAK CASE CONTINUE DEFAULT ELSE END EXCEPT FINALLY
syn keyword zalKeyword FOR FORCEGLOBAL FORCELINK FOREACH FOREACHREV FORWARD FUNC GLOBAL
syn keyword zalKeyword IF LOCAL NFUNC NGLOBAL NPROC OVERRIDE PRIVATE PROC
syn keyword zalKeyword PROTECT PUBLIC REPEAT RETURN STATIC TRY UNPROTECT UNTIL
syn keyword zalKeyword WHILE
syn keyword zalOperatorWord AND ASL ASR DIV MOD NOT OR SHL
syn keyword zalOperatorWord SHR XOR
syn keyword zalDirective #CLASS #CODE #DEBUGFILE #DEBUGOFF #DEBUGON #DECLARE #DECLAREAPI #DEFINE
syn keyword zalDirective #ELSE #ELSEIF #ENDCLASS #ENDIF #ENDNAMESPACE #EXPLICIT #GLOBALS #ICON
syn keyword zalDirective #IFDEF #IFNDEF #IMPORT #INCLUDE #INHERITED #LIBRARY #LINK #LOCALS
syn keyword zalDirective #NAMESPACE #NOWARNING #NOZAC #OBJECT #RANGECHECK #UNDEF
syn keyword zalBuiltin _debuglog abs acos activex activexdraw activexevents activexobject activexwnd
syn keyword zalBuiltin add addevent addfiletopackage addfiletopackageex addlist addr addspriteoption adjustspriterect
syn keyword zalBuiltin adjustxy alloceval angle apichar appbuffer appform applications appname
syn keyword zalBuiltin appsize arraytolist asin asm assign atan atan2 avgfps
syn keyword zalBuiltin avgpps calcpixelcheck call callasm capitalize carraytolist ceil centerform
syn keyword zalBuiltin change char chgsign chr class classes classinherit clear
syn keyword zalBuiltin clearevents cleargridcells clearparticles clearpaths clearspritechildren clearsprites clearstack clonesprite
syn keyword zalBuiltin clonesurface closepackage collide collides colormask columnmajor cominfo comloadtypelib
syn keyword zalBuiltin commethods comobjects compile compress comproperties concat copy copysurface
syn keyword zalBuiltin cos cos256 cos360 cosh count countparticles countstack cpos
syn keyword zalBuiltin crc16 crc32 createacceltable createcomobject createcomobjectfrom createthread curproc debug
syn keyword zalBuiltin del delall delay delete deletefilefrompackage delgridcells delmapsprites delparticle
syn keyword zalBuiltin delpath delsprite delspriteoption delsprites destroywindow device deviceowner deviceserial
syn keyword zalBuiltin dim directoryexists dispatch distance doasm drawbacksprite drawgrid drawsprite
syn keyword zalBuiltin drawsurface drawsurface2 drawsurfaceex dropstack dup dupstack empty encrypt
syn keyword zalBuiltin enumfontfamilies enumwindows eval evalstring exit exp explode extractfiledrive
syn keyword zalBuiltin extractfileext extractfilefrompackage extractfilefrompackageex extractfilename extractfilepath fclose feof ferror
syn keyword zalBuiltin fflush fgetpos fileexists fill find findapp first floor
syn keyword zalBuiltin fopen forms fps fread free freeactivex freeapp freeasm
syn keyword zalBuiltin freecarray freecomobject freeeval freeobject freesound freesurface frequency friction
syn keyword zalBuiltin fseek fsetpos fstr ftell functions fwrite g_autodraw g_beginscene
syn keyword zalBuiltin g_cachetext g_circle g_clear g_draw g_drawfps g_drawrect g_drawtext g_drawtextex
syn keyword zalBuiltin g_fillrect g_floodfill g_fontheight g_fonts g_freefont g_freevgafont g_getdc g_getpixel
syn keyword zalBuiltin g_height g_init g_line g_loadfont g_loadvgafont g_lock g_mainloop g_releasedc
syn keyword zalBuiltin g_resume g_rgb g_setblend g_setclipping g_setpixel g_setproc g_shut g_speed
syn keyword zalBuiltin g_suspend g_textout g_textoutex g_textwidth g_unlock g_update g_updatefps g_updaterect
syn keyword zalBuiltin g_width gamecollide gameparticles getbyte getclientrect getdouble getfile getfont
syn keyword zalBuiltin getint getitem getitemindex getkeylist getproc getprocex getproperty getsellength
syn keyword zalBuiltin getselstart getseltext getshort gettext gettextline getuserdata getvar goto
syn keyword zalBuiltin gravity halt handlemessage hash hi hibyte hiword hypot
syn keyword zalBuiltin import incangle incanglerad inherited ins insert int invoke
syn keyword zalBuiltin isalnum isalpha isarray iscntrl isdigit isfirst islast islist
syn keyword zalBuiltin islower ismatrix isnull isobject ispointer isprint ispunct isspace
syn keyword zalBuiltin isstruct isupper isvalid isvalidvar iswide killapp killspritetimer last
syn keyword zalBuiltin lcopy lcopyex length list listtoarray listtostr listtostruct lmove
syn keyword zalBuiltin lo loadpackagefile loadsound loadsoundfrommem loadsprite loadspritefrommem loadstr loadsurface
syn keyword zalBuiltin loadsurfacefrommem lobyte log log10 loop lower loword lpad
syn keyword zalBuiltin lpos lrotl lrotr ltrim ltype madd mainmenu makeexe
syn keyword zalBuiltin makelangid makelcid makelong makeword malloc mapcolor match matrixtoarray
syn keyword zalBuiltin matrixtostring mcount mdel memchr memcmp memcpy memmove memset
syn keyword zalBuiltin memsize menucaption mid middle mmid movesprite mtype new
syn keyword zalBuiltin newbutton newcontrol newdlg newfont newform newformex newmainmenu newmenu
syn keyword zalBuiltin newmenuitem newobject newparticle newpath newsprite newsubmenu newsurface next
syn keyword zalBuiltin npos objaddr objcall offsetsprite openpackage originx originy packagechanged
syn keyword zalBuiltin packagefileexists packagefiles packagefilesize pan particleaccx particleaccy particlealpha particleangle
syn keyword zalBuiltin particlecycle particleindex particleloop particlemaxcycle particleoptions particles particlesprite particlevelx
syn keyword zalBuiltin particlevely particlex particley paths pause pausesound pausespritetimer peek
syn keyword zalBuiltin playsound poke pop pos pow prev printf processmessages
syn keyword zalBuiltin processparticles processsprites ptinrect ptr pull push putfile queryinterface
syn keyword zalBuiltin rand random randomset readstring readwrite rectcollide rectcollides redim
syn keyword zalBuiltin registerclass registerdll relmovesprite renderparticles renderpaths rendersprites replace replacesprite
syn keyword zalBuiltin reset resize restruct resumesound reverse rgb rotl rotr
syn keyword zalBuiltin round roundex rowmajor rpad rpos rtrim run runex
syn keyword zalBuiltin runfile runfileex s_init s_shut safearray safearraydestroy savepackage savestr
syn keyword zalBuiltin savesurface scalesprite sdim search setactivexpos setaispeed setbackcolor setbacksprite
syn keyword zalBuiltin setborder setbyte setcollisiongrid setcolormask setdouble setfont setfontcolor setfrequency
syn keyword zalBuiltin setfriction setgravity setgridcells setint setisodisplay setitem setitemindex setlayer
syn keyword zalBuiltin setloop setmapcolor setmaplight setoriginx setoriginy setpan setparticle setparticleaccx
syn keyword zalBuiltin setparticleaccy setparticlealpha setparticleangle setparticlecollide setparticlecycle setparticleindex setparticleloop setparticlemaxcycle
syn keyword zalBuiltin setparticleoptions setparticlesprite setparticlevelx setparticlevely setparticlex setparticley setpath setproperty
syn keyword zalBuiltin setrendertarget setsellength setselstart setseltext setshort setspriteaccel setspriteaispeed setspritealpha
syn keyword zalBuiltin setspritealtalpha setspritealtindex setspritealtradius setspriteangle setspriteanimspeed setspriteanimspeedvel setspriteautooffsetx setspriteautooffsety
syn keyword zalBuiltin setspriteautoscrollx setspriteautoscrolly setspriteclip setspritecollide setspritecolliderect setspritecolor setspritedata setspritedirection
syn keyword zalBuiltin setspriteelasticity setspriteframecount setspriteframes setspritefriction setspritegravity setspriteheight setspriteid setspriteindex
syn keyword zalBuiltin setspriteisoheight setspritelayer setspritelifetime setspritelight setspritelightradius setspritemap setspritemass setspriteoffsetx
syn keyword zalBuiltin setspriteoffsety setspriteoptions setspriteorder setspriteparent setspritephysic setspriteproc setspriterect setspritesurface
syn keyword zalBuiltin setspritetilex setspritetiley setspritetimer setspritetint setspritetintlevel setspritevellimits setspritevelocity setspritevelx
syn keyword zalBuiltin setspritevely setspritewidth setspritex setspritey settext setuserdata setvar setvolume
syn keyword zalBuiltin setwndproc showfps showmessage showmodal showsprite showstatuswindow showwindow sin
syn keyword zalBuiltin sin256 sin360 sinh size sizeof sort soundex soundstate
syn keyword zalBuiltin split sprintf spriteaccel spriteaispeed spritealpha spritealtalpha spritealtindex spritealtradius
syn keyword zalBuiltin spriteangle spriteanimspeed spriteanimspeedvel spriteat spriteatrect spriteautooffsetx spriteautooffsety spriteautoscrollx
syn keyword zalBuiltin spriteautoscrolly spritecanmovex spritecanmovey spritecollide spritecolor spritedata spritedefaultheight spritedefaultwidth
syn keyword zalBuiltin spritedirection spriteelasticity spritefirstframe spriteframecount spriteframes spritefriction spritegravity spriteheight
syn keyword zalBuiltin spriteid spriteindex spriteinview spriteisoheight spritelastframe spritelayer spritelifetime spritelight
syn keyword zalBuiltin spritelightradius spritemass spriteoffsetx spriteoffsety spriteoptions spriteorder spriteparent spritepos
syn keyword zalBuiltin spriteproc spriterect sprites spritesat spritesatrect spritesurface spritetilex spritetiley
syn keyword zalBuiltin spritetimer spritetint spritetintlevel spritevellimithigh spritevellimitlow spritevelocity spritevelx spritevely
syn keyword zalBuiltin spritevisible spritewidth spritex spritey sqrt srand stopsound str
syn keyword zalBuiltin stringtomatrix strip strtolist strtolistex struct structdeftolist structtolist subexp
syn keyword zalBuiltin subexpcount surfaceheight surfacewidth swapcase t tan tanh tdim
syn keyword zalBuiltin tick todeg tofloat toiso torad trim trunc truncex
syn keyword zalBuiltin type uncompress unregisterclass upper validint varexists variables varianttype
syn keyword zalBuiltin vartype vmax volume waitcursor waitforinput wchr wgetitem wgetseltext
syn keyword zalBuiltin wgettext wgettextline wide wloadpackagefile wloadstr wnew wrap writestring
syn keyword zalBuiltin wsavestr wsetitem wsetseltext wsettext wstr
" END LISTS

hi def link zalTodo Todo
hi def link zalComment Comment
hi def link zalString String
hi def link zalEscape SpecialChar
hi def link zalCharacter Character
hi def link zalNumber Number
hi def link zalVariable Identifier
hi def link zalKeyword Statement
hi def link zalOperatorWord Operator
hi def link zalDirective PreProc
hi def link zalBuiltin Function

let b:current_syntax = "zal"
