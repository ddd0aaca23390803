target_sources(SVCore PRIVATE
)
