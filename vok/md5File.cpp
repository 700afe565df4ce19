/*
 * Digests a file read in 1024-byte pieces through one MD5 context, which is wiped after the digest
 * is written.
 */
#include <cstdio>

#include "vok/STDfile.h"
#include "vok/files.h"
#include "vok/md5.h"

namespace vok {

int md5File(const STRING& path, std::uint8_t output[md5DigestLength]) {
    STDfile file(openFile(path, "rb"));
    if (!file) {
        return 1;
    }
    MD5_CONTEXT context;
    md5Init(context);
    unsigned char piece[1024];
    std::size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, file.get())) > 0) {
        md5Update(context, piece, std::ptrdiff_t(got));
    }
    md5Final(context, output);
    md5Wipe(context);
    // fread gives 0 both at the end of the file and on an error; ferror tells the two apart.
    return std::ferror(file.get()) ? 2 : 0;
}

}  // namespace vok
