/*
 * Makes each wave batch through the registry's file-resource helper and finds an entry by exact
 * name with a linear scan over the batch's resources.
 */
#include "platform/win/audio/audiobatch.h"

elSSP<wsAudioBatch> wsAudioBatch::create(const elAudioName& token, bool) {
    return elCreateFileResource<wsAudioBatch>(token, false, [](wsAudioBatch&) {});
}

elSSP<wsAudioResource> findResource(wsAudioBatch* batch, const elAudioName& name) {
    if (!batch) return elSSP<wsAudioResource>();
    for (const elSSP<wsAudioResource>& r : batch->resources)
        if (r->name == name) return r;
    return elSSP<wsAudioResource>();
}
