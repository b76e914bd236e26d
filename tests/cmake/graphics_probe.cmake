# The first window session chooses the graphics preset from its frame time and stores it: a second
# session on the same store draws with the stored one and measures nothing; a preset the player
# chose is never measured over, and --graphics holds for its run. (REDLINE_GRAPHICS_PROBE=1 lets a
# run of a fixed frame count measure; such runs otherwise keep the medium preset.)
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/graphics_probe)
  set(run "'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --chain money --level 1 --no-vsync")
  add_test(NAME window/graphics_probe
    COMMAND sh -c "rm -rf '${dir}' && mkdir -p '${dir}/first' '${dir}/chosen' && \
${run} --frames 240 --data-dir '${dir}/first' >/dev/null 2>&1 && \
grep -q 'graphics: the high preset (measuring)' '${dir}/first/redline.log' && \
grep -Eq 'graphics: chose the (low|medium|high) preset [(]frames of [0-9.]+ ms[)]' '${dir}/first/redline.log' && \
chosen=\$(sed -n 's/.*graphics: chose the \\([a-z]*\\) preset.*/\\1/p' '${dir}/first/redline.log') && \
${run} --frames 30 --data-dir '${dir}/first' >/dev/null 2>&1 && \
grep -q \"graphics: the \$chosen preset (stored)\" '${dir}/first/redline.log' && \
! grep -q 'graphics: chose' '${dir}/first/redline.log' && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/restart/graphics_low.auto' --data-dir '${dir}/chosen' && \
${run} --frames 240 --data-dir '${dir}/chosen' >/dev/null 2>&1 && \
grep -q 'graphics: the low preset (stored)' '${dir}/chosen/redline.log' && \
! grep -q 'graphics: chose' '${dir}/chosen/redline.log' && \
rm -rf '${dir}/first' && mkdir -p '${dir}/first' && \
${run} --frames 30 --graphics low --data-dir '${dir}/first' >/dev/null 2>&1 && \
grep -q 'graphics: the low preset (--graphics)' '${dir}/first/redline.log'")
  set_tests_properties(window/graphics_probe PROPERTIES TIMEOUT 240
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;REDLINE_GRAPHICS_PROBE=1")
endif()
