# The designer view in a window, under a virtual X display (software GL), on level 0 of the money
# chain started with --level: the trigger volumes' wire boxes and names (magenta) and the next check
# point's stretch and name (yellow) show down the road with the view on, and none of it without.
# The screenshots stay in build/.../tests/screenshots/ to look at.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/screenshots)
  set(run "'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --chain money --level 0 \
--frames 400 --no-vsync")
  add_test(NAME screenshot/designer_view
    COMMAND sh -c "rm -rf '${dir}/designer_view.png' '${dir}/designer_view_off.png' '${dir}/data-designer' && \
mkdir -p '${dir}/data-designer' && \
${run} --designer-view --screenshot '${dir}/designer_view.png' --data-dir '${dir}/data-designer' && \
'$<TARGET_FILE:screenshot_check>' '${dir}/designer_view.png' --size 1280 720 \
--region volumes 560 190 160 70 '#ff33d9' 50 0.005 --region next 580 185 120 25 '#ffe619' 50 0.015 && \
rm -rf '${dir}/data-designer' && mkdir -p '${dir}/data-designer' && \
${run} --screenshot '${dir}/designer_view_off.png' --data-dir '${dir}/data-designer' && \
'$<TARGET_FILE:screenshot_check>' '${dir}/designer_view_off.png' --size 1280 720 \
--region no_volumes 560 190 160 70 '!#ff33d9' 50 0.001 --region no_next 580 185 120 25 '!#ffe619' 50 0.001")
  set_tests_properties(screenshot/designer_view PROPERTIES TIMEOUT 180)
endif()
