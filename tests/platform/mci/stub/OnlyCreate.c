/* A library that looks like libmpv at first sight: it exports mpv_create
   and nothing else the media layer calls. */
void* mpv_create(void) { return 0; }
