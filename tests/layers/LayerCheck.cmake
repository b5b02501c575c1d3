# The layer rule, checked by the build itself: a file of a lower layer that
# includes a header of a layer above it does not compile, because that layer's
# headers are not on its include path. Each case compiles one generated line,
# `#include "<header>"`, with exactly the flags a source of the layer gets (an
# object library linked to the layer, built only by its test). The cases that
# must compile are the check's control: they show that the flags are right and
# that only the upward include fails.
#
# nardex_layer_check(<name> <layer target> <header> FAILS|BUILDS)
function(nardex_layer_check name layer header expect)
  set(dir ${CMAKE_BINARY_DIR}/layercheck)
  file(MAKE_DIRECTORY ${dir})
  set(src ${dir}/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n")
  add_library(layercheck_${name} OBJECT EXCLUDE_FROM_ALL ${src})
  target_link_libraries(layercheck_${name} PRIVATE ${layer})
  add_test(NAME layers.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layercheck_${name})
  # Ninja must not run twice at once in one build folder.
  set_tests_properties(layers.${name} PROPERTIES RUN_SERIAL TRUE LABELS layers TIMEOUT 300)
  if(expect STREQUAL "FAILS")
    string(REPLACE "." "\\." pattern "${header}")
    set_tests_properties(layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}: No such file or directory")
  endif()
endfunction()

nardex_layer_check(PlatformCannotIncludeAWindow nardex_platform "core/UMain.h" FAILS)
nardex_layer_check(PlatformCannotIncludeTheDataModule nardex_platform "core/UDM.h" FAILS)
nardex_layer_check(PlatformCannotIncludeTheWidgetHelpers nardex_platform "ui/UMsgBox.h" FAILS)
nardex_layer_check(PlatformCannotIncludeTheDatabaseLayer nardex_platform "fb/Query.h" FAILS)
nardex_layer_check(PlatformIncludesItsOwnHeaders nardex_platform "platform/Busy.h" BUILDS)
nardex_layer_check(FbCannotIncludeAWindow nardex_fb "core/UMain.h" FAILS)
nardex_layer_check(FbCannotIncludeTheDataModule nardex_fb "core/UDM.h" FAILS)
nardex_layer_check(FbCannotIncludeTheWidgetHelpers nardex_fb "ui/UMsgBox.h" FAILS)
nardex_layer_check(FbIncludesItsOwnAndThePlatformHeaders nardex_fb "fb/Query.h" BUILDS)
# The document layer sits between the balances and the papers: the balances
# cannot reach the documents, nor the documents the papers or the editors;
# the papers, the records and the closing reach down to them.
# The balances and figures stand on the database layer alone.
nardex_layer_check(MoneyCannotIncludeTheCore nardex_money "core/UDM.h" FAILS)
nardex_layer_check(MoneyIncludesTheDatabaseLayer nardex_money "fb/Query.h" BUILDS)
nardex_layer_check(CoreCannotIncludeTheDocuments nardex_core "documents/DocKinds.h" FAILS)
nardex_layer_check(MoneyCannotIncludeTheDocuments nardex_money "documents/DocTotals.h" FAILS)
nardex_layer_check(DocumentsCannotIncludeThePapers nardex_documents "printing/RptLayout.h" FAILS)
nardex_layer_check(DocumentsCannotIncludeAnEditor nardex_documents "sales/DocumentEditor.h" FAILS)
nardex_layer_check(DocumentsIncludeTheBalances nardex_documents "money/Figures.h" BUILDS)
nardex_layer_check(PapersIncludeTheDocuments nardex_printing "documents/DocTotals.h" BUILDS)
nardex_layer_check(MasterdataCannotIncludeAnEditor nardex_masterdata "sales/DocumentEditor.h" FAILS)
nardex_layer_check(MaintenanceIncludesTheEditors nardex_maintenance "sales/CounterSale.h" BUILDS)
nardex_layer_check(MaintenanceCannotIncludeTheFinanceWindows nardex_maintenance "finance/UCaByClient.h" FAILS)

# Every layer's links against what its sources include (LayerLinks.cmake).
set(links_file ${CMAKE_BINARY_DIR}/layercheck/links.cmake)
get_property(layers GLOBAL PROPERTY NARDEX_LAYERS)
set(content "set(NARDEX_LAYERS ${layers})\n")
foreach(layer ${layers})
  get_property(links GLOBAL PROPERTY NARDEX_LAYER_LINKS_${layer})
  string(APPEND content "set(NARDEX_LAYER_LINKS_${layer} ${links})\n")
endforeach()
file(CONFIGURE OUTPUT ${links_file} CONTENT "${content}")
add_test(NAME layers.LinksFollowIncludes
         COMMAND ${CMAKE_COMMAND} -DLINKS_FILE=${links_file} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_SOURCE_DIR}/tests/layers/LayerLinks.cmake)
set_tests_properties(layers.LinksFollowIncludes PROPERTIES LABELS layers)
