# Writes the site's page with the program inside it, in place of the template's
# <script src> for it: a first visit then waits for one download, not for the page, then
# the program's script, then its wasm, each behind the one before.
#   cmake -DTEMPLATE=site/index.html -DPROGRAM=program.js -DPAGE=site/index.html -P inline_program.cmake
file(READ ${TEMPLATE} page)
file(READ ${PROGRAM} program)
set(tag "<script src=\"trackball-viewer.js\"></script>")
string(FIND "${page}" "${tag}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no ${tag}")
endif()
# The HTML parser would end the script at the first "</script" in it, wherever it is.
string(TOLOWER "${program}" lower)
string(FIND "${lower}" "</script" closes)
if(NOT closes EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} holds \"</script\", which would end it inside the page")
endif()
string(REPLACE "${tag}" "<script>${program}</script>" page "${page}")
file(WRITE ${PAGE} "${page}")
