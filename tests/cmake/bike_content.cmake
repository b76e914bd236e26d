# The committed bike templates and riding test track are exactly what redline_bikegen writes today.
add_test(NAME content/bike_content_up_to_date
  COMMAND redline_bikegen --check ${PROJECT_SOURCE_DIR}/content)
