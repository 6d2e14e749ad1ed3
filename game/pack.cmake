# Packs the demo game: cmake -DTVNTOOL=... -DASSETS=... -DSCRIPTS=... -DOUT=... -P pack.cmake
#
# Scripts and JPEG pictures are stored as they are. Pictures (PNG -> packed picture) and sounds
# (WAV -> WADY) are packed only when tvntool can convert them, which is told by a round trip of
# one small file; otherwise the archive is left out with a note, and the game runs without it.
file(MAKE_DIRECTORY ${OUT})

function(pack archive)
    cmake_parse_arguments(PACK "" "" "OPTIONS;FILES" ${ARGN})
    list(SORT PACK_FILES)
    execute_process(COMMAND ${TVNTOOL} pack ${OUT}/${archive} ${PACK_OPTIONS} ${PACK_FILES}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "tvntool could not pack ${archive}")
    endif()
endfunction()

# True when tvntool packs this file as a converted entry that it can decode again.
function(converts file result)
    set(probe ${OUT}/probe.tvn)
    get_filename_component(stem ${file} NAME_WE)
    execute_process(COMMAND ${TVNTOOL} pack ${probe} --layout M ${file}
                    RESULT_VARIABLE rc1 OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${TVNTOOL} extract ${probe} ${stem} ${OUT}/probe.out --decode
                    RESULT_VARIABLE rc2 OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE ${probe} ${OUT}/probe.out)
    if(rc1 EQUAL 0 AND rc2 EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

file(GLOB scripts ${SCRIPTS}/*.txt)
pack(qz_data.tvn OPTIONS --layout S FILES ${scripts})

file(GLOB jpegs ${ASSETS}/jpeg/*.jpg)
pack(qz_gjp.tvn OPTIONS --layout M FILES ${jpegs})

file(GLOB pictures ${ASSETS}/pictures/*.png)
converts(${ASSETS}/pictures/sys_gaiji.png can_pack_pictures)
if(can_pack_pictures)
    pack(qz_gra.tvn OPTIONS --layout M FILES ${pictures})
else()
    file(REMOVE ${OUT}/qz_gra.tvn)
    message(STATUS "tvntool cannot pack pictures yet: the demo runs without qz_gra.tvn")
endif()

converts(${ASSETS}/effects/SSE03.wav can_pack_sound)
if(can_pack_sound)
    file(GLOB music ${ASSETS}/music/*.wav)
    file(GLOB effects ${ASSETS}/effects/*.wav)
    file(GLOB loops ${ASSETS}/loops/*.wav)
    file(GLOB voices ${ASSETS}/voices/*.wav)
    # Every track loops from two seconds in (demo-assets writes them so).
    pack(qz_bgm.tvn OPTIONS --layout M --codec step --loop-start 44100 FILES ${music})
    pack(qz_se0.tvn OPTIONS --layout M --codec ramp FILES ${effects})
    pack(qz_se2.tvn OPTIONS --layout M --codec ramp FILES ${loops})
    pack(qz_wav1.tvn OPTIONS --layout M --codec ramp FILES ${voices})
else()
    file(REMOVE ${OUT}/qz_bgm.tvn ${OUT}/qz_se0.tvn ${OUT}/qz_se2.tvn ${OUT}/qz_wav1.tvn)
    message(STATUS "tvntool cannot pack sound yet: the demo runs silent")
endif()
