# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build when QXS_SANITIZE is on.
# A target that an outside library cannot run under the sanitizers calls qxs_no_sanitize() with
# a comment that says why.
if(QXS_SANITIZE)
  set(QXS_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${QXS_SANITIZE_FLAGS})
  add_link_options(${QXS_SANITIZE_FLAGS})
endif()

function(qxs_no_sanitize target)
  if(QXS_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()
