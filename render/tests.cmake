# The painter's tests live in tests/render/ and run in host_tests, which
# links the painter for them.
target_link_libraries(host_tests PRIVATE tovrix_render)
