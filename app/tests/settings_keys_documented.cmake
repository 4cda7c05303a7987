# Every settings key the application defines (app/app_settings.h) is
# listed in the FILES section of orvane(1).
#
# -DSOURCE=<repository root>

file(READ ${SOURCE}/app/app_settings.h header)
file(READ ${SOURCE}/man/orvane.1 page)
string(FIND "${page}" ".SH FILES" files_at)
string(FIND "${page}" ".SH EXIT STATUS" exit_at)
if(files_at EQUAL -1 OR exit_at LESS files_at)
  message(FATAL_ERROR "orvane.1 has no FILES section before EXIT STATUS")
endif()
math(EXPR files_length "${exit_at} - ${files_at}")
string(SUBSTRING "${page}" ${files_at} ${files_length} files)
string(REGEX MATCHALL "inline constexpr const char\\* k[A-Za-z]+Key = \"[A-Za-z]+\"" keys "${header}")
list(LENGTH keys count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} settings keys in app_settings.h")
endif()
foreach(key IN LISTS keys)
  string(REGEX REPLACE ".*= \"([A-Za-z]+)\"" "\\1" name "${key}")
  if(NOT files MATCHES "\n\\.B ${name}\n")
    message(SEND_ERROR "orvane.1 does not list the settings key ${name}")
  endif()
endforeach()
