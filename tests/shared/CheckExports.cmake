# Fails unless LIBRARY defines exactly the dynamic symbols OLV_Comp_Init, OLV_Comp_Info and
# OLV_Get_ServiceVersionTable.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
set(found "")
foreach(line ${names})
    string(STRIP "${line}" name)
    list(APPEND found ${name})
endforeach()
list(SORT found)
set(expected OLV_Comp_Info OLV_Comp_Init OLV_Get_ServiceVersionTable)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY} exports [${found}], expected [${expected}]")
endif()
