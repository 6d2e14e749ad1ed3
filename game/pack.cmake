# Packs the demo game: cmake -DTVNTOOL=... -DASSETS=... -DSCRIPTS=... -DOUT=... -P pack.cmake
# Scripts go into the script archive; tvntool turns PNG files into packed pictures and WAV
# files into WADY sound, and stores JPEG files as they are; each animation folder becomes one
# entry of the animation archive, and the movies are copied beside the archives.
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

file(GLOB scripts ${SCRIPTS}/*.txt)
file(GLOB pictures ${ASSETS}/pictures/*.png)
file(GLOB jpegs ${ASSETS}/jpeg/*.jpg)
file(GLOB music ${ASSETS}/music/*.wav)
file(GLOB effects ${ASSETS}/effects/*.wav)
file(GLOB loops ${ASSETS}/loops/*.wav)
file(GLOB voices ${ASSETS}/voices/*.wav)

pack(qz_data.tvn OPTIONS --layout S FILES ${scripts})
pack(qz_gra.tvn OPTIONS --layout M FILES ${pictures})
pack(qz_gjp.tvn OPTIONS --layout M FILES ${jpegs})
# Every track loops from two seconds in (demo-assets writes them so).
pack(qz_bgm.tvn OPTIONS --layout M --codec step --loop-start 44100 FILES ${music})
pack(qz_se0.tvn OPTIONS --layout M --codec ramp FILES ${effects})
# Sounds of this archive loop until stopped.
pack(qz_se2.tvn OPTIONS --layout M --codec ramp FILES ${loops})
pack(qz_wav1.tvn OPTIONS --layout M --codec ramp FILES ${voices})
# Each folder under anim/ becomes one animation entry; movies lie beside the archives.
file(GLOB animations LIST_DIRECTORIES true ${ASSETS}/anim/*)
pack(qz_anim.tvn OPTIONS --layout M FILES ${animations})
file(GLOB movies ${ASSETS}/movie/*.mpg)
file(COPY ${movies} DESTINATION ${OUT})
