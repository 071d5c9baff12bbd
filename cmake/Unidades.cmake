# Compiles a target's files several to a unit: the precompiled header is loaded, and the headers'
# templates are instantiated, optimised and described for the debugger, once per unit instead of
# once per file. The units include their files by paths relative to the unit (CMake's own unity
# build writes absolute ones), so that a unit reads the same in every clone and the compiler cache
# serves them all.
#
#   lumivo_unidades(alvo [NOME nome] POR n [EQUILIBRADAS] FONTES fonte...)
#
# writes <binary dir>/unidades/<alvo>[_<nome>]_<k>.cpp, each including up to n of the files in the
# order given (EQUILIBRADAS: as many units, of near-equal size), and compiles the units in place
# of the files. Names at file scope (static functions, anonymous namespaces) must differ between
# the files of a unit.
function(lumivo_unidades alvo)
  cmake_parse_arguments(U "EQUILIBRADAS" "NOME;POR" "FONTES" ${ARGN})
  set(fontes ${U_FONTES})
  list(FILTER fontes INCLUDE REGEX "\\.cpp$")
  list(LENGTH fontes total)
  if(total EQUAL 0)
    return()
  endif()
  set(pasta ${CMAKE_CURRENT_BINARY_DIR}/unidades)
  set(prefixo ${alvo})
  if(U_NOME)
    set(prefixo ${alvo}_${U_NOME})
  endif()
  set(tamanho ${U_POR})
  if(U_EQUILIBRADAS)
    math(EXPR quantas "(${total} + ${U_POR} - 1) / ${U_POR}")
    math(EXPR tamanho "(${total} + ${quantas} - 1) / ${quantas}")
  endif()
  set(unidades "")
  set(inicio 0)
  set(k 0)
  while(inicio LESS total)
    list(SUBLIST fontes ${inicio} ${tamanho} grupo)
    set(texto "")
    foreach(fonte IN LISTS grupo)
      file(RELATIVE_PATH caminho ${pasta} ${fonte})
      string(APPEND texto "#include \"${caminho}\"\n")
    endforeach()
    set(unidade ${pasta}/${prefixo}_${k}.cpp)
    file(CONFIGURE OUTPUT ${unidade} CONTENT "${texto}")
    list(APPEND unidades ${unidade})
    math(EXPR inicio "${inicio} + ${tamanho}")
    math(EXPR k "${k} + 1")
  endwhile()
  set_source_files_properties(${fontes} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${alvo} PRIVATE ${unidades})
endfunction()
