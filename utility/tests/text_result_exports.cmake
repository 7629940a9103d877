# Writes the list of libFerrix01.so's exports that return a text, a list of texts or an 8-bit text through
# their first parameter, as the library's headers declare them: one line per export,
#   EXPORTACAO(<name>, (<parameters as declared>), (NULL, 0, ...))
# with the arguments of a call that passes no result and zero for every other argument.
#
# cmake -DSAIDA=<file> -DCABECALHOS=<header;header;...> -P text_result_exports.cmake
set(linhas "")
set(quantidade 0)
foreach(cabecalho IN LISTS CABECALHOS)
  file(READ "${cabecalho}" texto)
  # Comments out, one blank for every run of white space, so that a declaration reads as one line.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " texto "${texto}")
  string(REGEX REPLACE "//[^\n]*" " " texto "${texto}")
  string(REGEX REPLACE "[ \t\r\n]+" " " texto "${texto}")
  string(REGEX MATCHALL "FERRIX01_API void DLL_[A-Za-z0-9_]+\\((FxTexto|FxTexto8|FxListaTextos) \\*resultado[^)]*\\)"
         declaracoes "${texto}")
  foreach(declaracao IN LISTS declaracoes)
    string(REGEX REPLACE "^FERRIX01_API void (DLL_[A-Za-z0-9_]+)\\(([^)]*)\\)$" "\\1" nome "${declaracao}")
    string(REGEX REPLACE "^FERRIX01_API void (DLL_[A-Za-z0-9_]+)\\(([^)]*)\\)$" "\\2" parametros "${declaracao}")
    string(REGEX REPLACE "[^,]" "" virgulas "${parametros}")
    string(REPLACE "," ", 0" zeros "${virgulas}")
    string(APPEND linhas "EXPORTACAO(${nome}, (${parametros}), (NULL${zeros}))\n")
    math(EXPR quantidade "${quantidade} + 1")
  endforeach()
endforeach()
if(quantidade EQUAL 0)
  message(FATAL_ERROR "no export with a text result found in ${CABECALHOS}")
endif()
file(WRITE ${SAIDA}.novo "${linhas}")
file(COPY_FILE ${SAIDA}.novo ${SAIDA} ONLY_IF_DIFFERENT)
