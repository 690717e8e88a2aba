# Checks a Windows program built here before it is handed out: it must run
# from its one file on a bare Windows machine, so it may import nothing but
# Windows' own DLLs (no libstdc++, libgcc, libwinpthread or libpcre2 beside
# it), and it must be the kind of program it claims to be.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=du-vozizir.exe
#         [-DSUBSYSTEM=windows|console] [-DMANIFEST=ON] -P mingw-check-program.cmake
#
# MANIFEST=ON also looks for the application manifest's settings in the file
# (the manifest is stored as plain text among the resources).

if(NOT OBJDUMP OR NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=... -DPROGRAM=... -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE headers RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${error}")
endif()

# The DLLs that every Windows 10 and 11 installation has.
set(system_dlls
  kernel32 user32 gdi32 comctl32 comdlg32 shell32 shlwapi advapi32 ole32 oleaut32 oleacc
  uxtheme dwmapi imm32 version winmm setupapi cfgmgr32 ws2_32 bcrypt ntdll msvcrt ucrtbase)

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${headers}")
set(imports "")
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  list(APPEND imports ${dll})
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  list(FIND system_dlls ${name} known)
  if(known EQUAL -1 AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()
list(JOIN imports ", " shown)
message(STATUS "${PROGRAM} imports: ${shown}")
if(foreign)
  list(JOIN foreign ", " shown)
  message(FATAL_ERROR "${PROGRAM} needs DLLs that Windows does not have: ${shown}")
endif()

if(SUBSYSTEM)
  if(SUBSYSTEM STREQUAL "windows")
    set(wanted "Windows GUI")
  else()
    set(wanted "Windows CUI")
  endif()
  if(NOT headers MATCHES "Subsystem[^\n]*\\(${wanted}\\)")
    message(FATAL_ERROR "${PROGRAM} is not a ${SUBSYSTEM} program (subsystem ${wanted} expected)")
  endif()
endif()

if(MANIFEST)
  file(READ ${PROGRAM} content HEX)
  foreach(setting "Microsoft.Windows.Common-Controls" "PerMonitorV2" "asInvoker")
    string(HEX "${setting}" wanted)
    string(FIND "${content}" "${wanted}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${PROGRAM} carries no manifest with ${setting}")
    endif()
  endforeach()
endif()
