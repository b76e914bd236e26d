# The soak mode in CI: a few seeds per chain, a few simulated minutes each (redline --monkey; the
# hour-long runs are for the release checklist, not the suite).
foreach(chain money points)
  foreach(seed 1 2 3)
    add_test(NAME monkey/${chain}/seed${seed}
             COMMAND redline --headless --monkey ${seed} --minutes 4 --chain ${chain})
    # The address sanitizer holds freed memory back for a while; a small quarantine keeps the
    # monkey's memory check about our memory.
    set_tests_properties(monkey/${chain}/seed${seed} PROPERTIES TIMEOUT 600
                         ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=16")
  endforeach()
endforeach()
