# A build folder configured for development keeps its server address in the cache; configuring
# it for packaging must then fail, and clearing the address must let it through.
#   cmake -DSOURCE=... -DBUILD=... -DLIBSSH2_PREFIX=... -P dev_server_refused.cmake
file(REMOVE_RECURSE ${BUILD})

function(configure expect_success)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja -DTERMWICK_BUILD_TESTS=OFF
                            -DTERMWICK_LIBSSH2_PREFIX=${LIBSSH2_PREFIX} ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expect_success AND NOT status EQUAL 0)
        message(FATAL_ERROR "configure with ${ARGN} failed:\n${output}")
    endif()
    if(NOT expect_success AND status EQUAL 0)
        message(FATAL_ERROR "configure with ${ARGN} succeeded, but a package must not carry a development server")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

configure(TRUE -DTERMWICK_DEV_SERVER=http://127.0.0.1:5173)
configure(FALSE -DTERMWICK_PACKAGE=ON)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "must not load its pages from a development server, but TERMWICK_DEV_SERVER is set to \"http://127.0.0.1:5173\"")
    message(FATAL_ERROR "the refusal does not say why:\n${output}")
endif()
configure(TRUE -DTERMWICK_PACKAGE=ON -DTERMWICK_DEV_SERVER=)
file(REMOVE_RECURSE ${BUILD})
