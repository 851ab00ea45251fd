# The unit tests' sources, for this build and the Windows one
# (tests/windows); SONO_UNIT_TESTS_POSIX are those of the POSIX platform
# code (ALSA, JACK, the stderr filter), which Windows has not, and the
# mixer's test on a real audio thread, whose counting operator new takes
# aligned blocks from C11's aligned_alloc, which MinGW's C runtime has not.
set(SONO_UNIT_TESTS
  unit/library/queries/queries_test.cpp
  unit/gateway/dispatcher_test.cpp
  unit/gateway/commands/query_commands_test.cpp
  unit/library/buffers/convert_sample_test.cpp
  unit/library/buffers/frame_ring_test.cpp
  unit/library/buffers/host_block_test.cpp
  unit/library/engine/play_callback_test.cpp
  unit/library/engine/play_engine_test.cpp
  unit/gateway/commands/playwav_command_test.cpp
  unit/library/queries/deviceinfo_test.cpp
  unit/gateway/commands/deviceinfo_command_test.cpp
  unit/library/engine/fault_injection_test.cpp
  unit/library/engine/record_callback_test.cpp
  unit/library/engine/record_engine_test.cpp
  unit/gateway/commands/record_command_test.cpp
  unit/gateway/arguments/device_argument_test.cpp
  unit/library/queries/device_table_test.cpp
  unit/gateway/commands/device_commands_test.cpp
  unit/library/platform/handler_policy_test.cpp
  unit/gateway/commands/background_commands_test.cpp
  unit/gateway/commands/block_commands_test.cpp
  unit/gateway/commands/schedule_commands_test.cpp
  unit/library/engine/stream_wait_test.cpp
  unit/library/engine/background_stream_test.cpp
  unit/library/engine/stream_table_test.cpp
  unit/library/engine/duplex_core_test.cpp
  unit/library/engine/queue_callback_test.cpp
  unit/library/files/file_format_test.cpp
  unit/library/engine/block_stream_test.cpp
  unit/gateway/commands/interrupt_command_test.cpp
  unit/gateway/commands/one_start_test.cpp
  unit/gateway/hints_test.cpp
  unit/library/portaudio/portaudio_start_test.cpp
  unit/library/mixer/mixer_test.cpp
)
set(SONO_UNIT_TESTS_POSIX
  unit/library/platform/alsa_config_test.cpp
  unit/library/platform/jack_server_probe_test.cpp
  unit/library/platform/portaudio_stderr_test.cpp
  unit/library/mixer/mixer_realtime_test.cpp
)
