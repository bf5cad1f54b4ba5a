/*
 * Draws batches of textured, coloured triangles through OpenGL entry points that init() looks up
 * at run time. A frame runs beginFrame(), then setGeometry() to upload vertices and indices, then
 * drawRange() calls that pick slices of those indices, then endFrame(); readPixels() can copy the
 * result out afterwards. Texture handles given to callers are the GL names themselves, and they
 * are also the keys of the map holding size, format and parameters. _boundTexture mirrors what is
 * bound on texture unit 0, so code here that binds or deletes a texture must keep it in step, or
 * drawRange() will skip a bind it needs.
 */
#include "render/gl/GlDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "base/Log.h"

namespace eng {

// Every entry point is looked up at run time: the same table serves GLX, EGL,
// desktop and ES contexts, and nothing links against a particular GL library.
#define ENG_GL_FUNCTIONS(X)                                                                           \
    X(GLenum, GetError, (void))                                                                       \
    X(const GLubyte*, GetString, (GLenum))                                                            \
    X(void, GetIntegerv, (GLenum, GLint*))                                                            \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                               \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
    X(void, Clear, (GLbitfield))                                                                      \
    X(void, Enable, (GLenum))                                                                         \
    X(void, Disable, (GLenum))                                                                        \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                                      \
    X(void, PixelStorei, (GLenum, GLint))                                                             \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                      \
    X(void, GenTextures, (GLsizei, GLuint*))                                                          \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                 \
    X(void, BindTexture, (GLenum, GLuint))                                                            \
    X(void, ActiveTexture, (GLenum))                                                                  \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                   \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                           \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                  \
    X(void, BindBuffer, (GLenum, GLuint))                                                             \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                    \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                               \
    X(GLuint, CreateShader, (GLenum))                                                                 \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                      \
    X(void, CompileShader, (GLuint))                                                                  \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                    \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                   \
    X(void, DeleteShader, (GLuint))                                                                   \
    X(GLuint, CreateProgram, (void))                                                                  \
    X(void, AttachShader, (GLuint, GLuint))                                                           \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                      \
    X(void, LinkProgram, (GLuint))                                                                    \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                   \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                  \
    X(void, DeleteProgram, (GLuint))                                                                  \
    X(void, UseProgram, (GLuint))                                                                     \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                             \
    X(void, Uniform1i, (GLint, GLint))                                                                \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                   \
    X(void, EnableVertexAttribArray, (GLuint))                                                        \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))            \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))

// The table of GL function pointers, made by expanding ENG_GL_FUNCTIONS once per entry: X(void,
// Clear, (GLbitfield)) becomes a member Clear that starts as null. init() expands the same list to
// fill the members, so a new GL function needs one new line in the list and nothing else.
struct GlDevice::Gl {
#define ENG_GL_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    ENG_GL_FUNCTIONS(ENG_GL_MEMBER)
#undef ENG_GL_MEMBER
};

namespace {

// Attribute slots fixed by hand. buildProgram() ties the shader's names to these numbers and
// beginFrame() points the vertex data at them, so the two agree without asking the linked program.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

// Neither shader has a #version line: buildProgram() puts it in front, since it differs between
// desktop GL and ES and has to come first.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_transform; // pixels to clip space: scale xy, offset zw
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// The texel is multiplied by the vertex colour, so a white opaque texel leaves the vertex colour
// as it is. That is how untextured shapes go through this same program.
const char* const kFragmentShader = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Gives the name for the log; codes not listed here, such as a lost context, come out as unknown.
const char* glErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "unknown GL error";
    }
}

// The mipmap filters are left out on purpose: setTextureParams() refuses whatever fails this test.
bool validFilter(int f) { return f == GL_NEAREST || f == GL_LINEAR; }
bool validWrap(int w) { return w == GL_REPEAT || w == GL_CLAMP_TO_EDGE || w == GL_MIRRORED_REPEAT; }
// A power of two has a single bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, while
// 96 & 95 is 64. The v > 0 test is needed because 0 would pass the bit test.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Callers may pass a null error when they do not want the message.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The driver's log of a shader or program that did not build: `getiv` and `getLog` are the
// shader's or the program's pair of GL calls.
template <typename GetIv, typename GetLog>
std::string infoLog(GLuint object, GetIv getiv, GetLog getLog) {
    // Stays 0 if the driver has no log, and the buffer below then has one byte, room for the
    // terminator alone.
    GLint length = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string info(length > 0 ? size_t(length) : 1, '\0');
    getLog(object, GLsizei(info.size()), nullptr, &info[0]);
    // The length GL reports counts the closing zero, so the string is cut at the first zero to
    // keep it out of the message.
    info.resize(std::strlen(info.c_str()));
    return info;
}

}  // namespace

// Makes the table with null pointers and calls no GL, so a device can be constructed before there
// is a context; init() has to succeed before it can draw.
GlDevice::GlDevice() : _gl(std::make_unique<Gl>()) {}

// Defined here and not in the header because unique_ptr can delete a Gl only where that struct is
// complete.
GlDevice::~GlDevice() { shutdown(); }

// Can be called again on a live device. Each failing return comes before _ready is set and leaves
// no shader, program or buffer behind, which matters because shutdown() does nothing while _ready
// is false.
bool GlDevice::init(ProcLoader loader, std::string* error) {
    ENG_ASSERT(loader != nullptr);
    // Must come before the loading below: the old objects have to be deleted through the old entry
    // points, before the table is overwritten.
    shutdown();
// Expands to a lookup and a null check for each function; #name turns Clear into "glClear". The
// return inside the macro leaves init() itself at the first function that is not found.
#define ENG_GL_LOAD(ret, name, args)                                       \
    _gl->name = reinterpret_cast<ret(APIENTRY*) args>(loader("gl" #name)); \
    if (!_gl->name) {                                                      \
        setError(error, "the OpenGL context has no gl" #name);             \
        return false;                                                      \
    }
    ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD

    auto str = [this](GLenum what) {
        const GLubyte* s = _gl->GetString(what);
        // glGetString gives null on failure, and building a std::string from null is undefined, so
        // null becomes an empty string, which the version check below catches.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    _version = str(GL_VERSION);
    _renderer = str(GL_RENDERER);
    if (_version.empty()) {
        setError(error, "the OpenGL context gives no version (is it current?)");
        return false;
    }
    // rfind with position 0 tests for a prefix only: "OpenGL ES 3.2" matches, while a desktop
    // string that starts with its number, such as "2.1", does not.
    _gles = _version.rfind("OpenGL ES", 0) == 0;
    GLint maxSize = 0;
    _gl->GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    _maxTextureSize = maxSize;

    if (!buildProgram(error)) return false;

    // The buffers get names but no storage yet. With the byte sizes at 0, the first setGeometry()
    // that has something to upload allocates them.
    _gl->GenBuffers(1, &_vertexBuffer);
    _gl->GenBuffers(1, &_indexBuffer);
    _vertexBufferBytes = _indexBufferBytes = 0;

    _ready = true;  // createTexture below needs it
    const uint8_t white[4] = {255, 255, 255, 255};
    // drawRange() binds this for handle 0. Once it is taken out of the map it no longer counts in
    // liveTextures() and destroyTexture() cannot find it, so shutdown() deletes it separately.
    _whiteTexture = createTexture(1, 1, white);
    _textures.erase(_whiteTexture);  // internal: not a caller's texture

    checkError("init");
    return true;
}

// Compiles both shaders, links them and leaves the program in use. On failure it deletes what it
// made, logs the driver's message and passes it on through error.
bool GlDevice::buildProgram(std::string* error) {
    // GLSL 1.20 and GLSL ES 1.00 agree on everything the shaders use; ES alone
    // needs a default float precision in the fragment stage.
    const char* header = _gles ? "#version 100\nprecision mediump float;\n" : "#version 120\n";
    // Returns 0 on failure, which GL never gives as the name of a real shader.
    auto compile = [&](GLenum type, const char* body, const char* what) -> GLuint {
        GLuint shader = _gl->CreateShader(type);
        const char* sources[2] = {header, body};
        // GL joins the two strings, header first. The null lengths mean that both end at their
        // zero byte.
        _gl->ShaderSource(shader, 2, sources, nullptr);
        _gl->CompileShader(shader);
        GLint ok = 0;
        _gl->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            const std::string info = infoLog(shader, _gl->GetShaderiv, _gl->GetShaderInfoLog);
            log("%s shader does not compile: %s", what, info.c_str());
            setError(error, std::string(what) + " shader does not compile: " + info);
            _gl->DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, "vertex");
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, "fragment");
    if (!fs) {
        _gl->DeleteShader(vs);
        return false;
    }
    _program = _gl->CreateProgram();
    _gl->AttachShader(_program, vs);
    _gl->AttachShader(_program, fs);
    // Attribute locations take effect at link time, so these calls must stay before LinkProgram.
    _gl->BindAttribLocation(_program, kPosition, "a_position");
    _gl->BindAttribLocation(_program, kTexCoord, "a_texCoord");
    _gl->BindAttribLocation(_program, kColor, "a_color");
    _gl->LinkProgram(_program);
    _gl->DeleteShader(vs);  // flagged; freed with the program
    _gl->DeleteShader(fs);
    GLint linked = 0;
    _gl->GetProgramiv(_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        const std::string info = infoLog(_program, _gl->GetProgramiv, _gl->GetProgramInfoLog);
        log("shader program does not link: %s", info.c_str());
        setError(error, "shader program does not link: " + info);
        _gl->DeleteProgram(_program);
        _program = 0;
        return false;
    }
    // glUniform calls act on the program in use, so this has to come before Uniform1i. The sampler
    // is set to 0 to match GL_TEXTURE0, the unit all the binds here use.
    _gl->UseProgram(_program);
    _transformLocation = _gl->GetUniformLocation(_program, "u_transform");
    _gl->Uniform1i(_gl->GetUniformLocation(_program, "u_texture"), 0);
    return true;
}

// Safe to repeat: the _ready test makes a second call do nothing, and also keeps a device whose
// init() never succeeded from calling null entry points.
void GlDevice::shutdown() {
    if (!_ready) return;
    for (auto& entry : _textures) _gl->DeleteTextures(1, &entry.second.name);
    _textures.clear();
    if (_whiteTexture) _gl->DeleteTextures(1, &_whiteTexture);
    if (_vertexBuffer) _gl->DeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer) _gl->DeleteBuffers(1, &_indexBuffer);
    if (_program) _gl->DeleteProgram(_program);
    _whiteTexture = _vertexBuffer = _indexBuffer = _program = 0;
    _boundTexture = 0;
    _ready = false;
}

// glGetError hands back one recorded error per call and clears it, hence the loop. With NDEBUG
// defined it makes no GL call at all, so nothing may rely on it to clear errors.
void GlDevice::checkError(const char* where) {
#ifndef NDEBUG
    for (int i = 0; i < 8; ++i) {  // bounded: a lost context may report forever
        GLenum e = _gl->GetError();
        if (e == GL_NO_ERROR) break;
        log("GL error in %s: %s (0x%04x)", where, glErrorName(e), unsigned(e));
    }
#else
    (void)where;
#endif
}

// Makes the texture, uploads the pixels and returns its GL name as the handle. A size over the
// limit is only logged: the caller still gets a handle, which it can draw with and must destroy as
// usual.
unsigned GlDevice::createTexture(int width, int height, const uint8_t* pixels, PixelFormat format) {
    ENG_ASSERT(_ready);
    ENG_ASSERT_MSG(width > 0 && height > 0, "texture size must be positive");
    if (width > _maxTextureSize || height > _maxTextureSize)
        log("texture %dx%d is larger than this GPU's limit of %d; it will not show", width, height, _maxTextureSize);
    GLuint name = 0;
    _gl->GenTextures(1, &name);
    _gl->ActiveTexture(GL_TEXTURE0);
    _gl->BindTexture(GL_TEXTURE_2D, name);
    // This may happen in the middle of a frame. Recording the new binding makes the next
    // drawRange() with another texture bind its own again.
    _boundTexture = name;
    // Rows come without padding: RGB rows of 3 bytes a pixel are rarely a multiple of 4.
    _gl->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up as given: the first row is t = 0, which is what makes v = 0 the top.
    const GLenum layout = format == PixelFormat::Rgb8 ? GL_RGB : GL_RGBA;
    // The layout is given both as the internal format and as the format of the data because OpenGL
    // ES 2 requires the two to match.
    _gl->TexImage2D(GL_TEXTURE_2D, 0, GLint(layout), width, height, 0, layout, GL_UNSIGNED_BYTE, pixels);
    TextureInfo info{name, width, height, format, TextureParams{}};
    // Needed even for a texture whose parameters are never changed: GL's own default minifying
    // filter uses mipmaps, and none are uploaded.
    applyParams(info);
    _textures[name] = info;
    checkError("createTexture");
    return name;
}

// Sets the parameters of whatever is bound to GL_TEXTURE_2D, not of info.name, so the caller must
// bind that texture first.
void GlDevice::applyParams(const TextureInfo& info) {
    _gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, info.params.minFilter);
    _gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, info.params.magFilter);
    _gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, info.params.wrapS);
    _gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, info.params.wrapT);
}

// Takes the four parameters together or not at all: one unsupported value leaves both the stored
// ones and those in GL unchanged.
void GlDevice::setTextureParams(unsigned texture, const TextureParams& params) {
    auto it = _textures.find(texture);
    ENG_ASSERT_MSG(it != _textures.end(), "setTextureParams on an unknown texture");
    // No mipmaps are ever made, so a mipmap filter would leave the texture incomplete (black).
    if (!validFilter(params.minFilter) || !validFilter(params.magFilter) || !validWrap(params.wrapS) ||
        !validWrap(params.wrapT)) {
        log("texture %u: unsupported parameters (min 0x%x, mag 0x%x, wrap 0x%x/0x%x); kept the old ones", texture,
            unsigned(params.minFilter), unsigned(params.magFilter), unsigned(params.wrapS), unsigned(params.wrapT));
        return;
    }
    TextureInfo& info = it->second;
    // On ES a repeating 96x64 texture is logged because 96 is not a power of two; 128x64 is not.
    // The parameters are applied in both cases.
    bool wraps = params.wrapS != GL_CLAMP_TO_EDGE || params.wrapT != GL_CLAMP_TO_EDGE;
    if (_gles && wraps && !(isPowerOfTwo(info.width) && isPowerOfTwo(info.height)))
        log("texture %u is %dx%d: OpenGL ES 2 only repeats power-of-two textures", texture, info.width, info.height);
    info.params = params;
    _gl->ActiveTexture(GL_TEXTURE0);
    _gl->BindTexture(GL_TEXTURE_2D, info.name);
    _boundTexture = info.name;
    applyParams(info);
    checkError("setTextureParams");
}

void GlDevice::destroyTexture(unsigned texture) {
    auto it = _textures.find(texture);
    ENG_ASSERT_MSG(it != _textures.end(), "destroyTexture on an unknown texture");
    // GL unbinds a texture when it is deleted and may give its name out again. A stale record here
    // could make drawRange() take a new texture of that name for one already bound.
    if (_boundTexture == it->second.name) _boundTexture = 0;
    _gl->DeleteTextures(1, &it->second.name);
    _textures.erase(it);
    checkError("destroyTexture");
}

void GlDevice::beginFrame(const FrameView& view, float clearR, float clearG, float clearB) {
    ENG_ASSERT(_ready);
    ENG_ASSERT_MSG(!_inFrame, "beginFrame twice without endFrame");
    const int width = view.framebufferWidth, height = view.framebufferHeight;
    ENG_ASSERT_MSG(width > 0 && height > 0, "frame size must be positive");
    ENG_ASSERT_MSG(view.width > 0 && view.height > 0 && view.logicalWidth > 0 && view.logicalHeight > 0,
                   "frame view must be positive");
    // Kept after endFrame(), because readPixels() checks its rectangle against this size and
    // counts rows from it.
    _frameWidth = width;
    _frameHeight = height;
    _inFrame = true;
    _drawCalls = 0;
    _triangles = 0;
    _binds = _uploads = 0;
    _geometryVertices = _geometryIndices = 0;

    // State is set afresh each frame: other code (a text rasteriser, a debugger)
    // may have touched the context in between.
    _gl->Disable(GL_DEPTH_TEST);
    _gl->Disable(GL_CULL_FACE);
    _gl->Disable(GL_SCISSOR_TEST);
    _gl->Enable(GL_BLEND);
    // Alpha has factors of its own so that an opaque frame stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1. With the colour factors it would be 0.25 + 0.5 = 0.75.
    _gl->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A 1440x1080 view at x = 240 in a 1920x1080 framebuffer is bordered. The whole framebuffer is
    // cleared to black first, then columns 240 to 1679 to the clear colour.
    const bool bordered = view.x != 0 || view.y != 0 || view.width != width || view.height != height;
    if (bordered) {
        _gl->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        _gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // glClear ignores the viewport but obeys the scissor, so the scissor is what keeps the
        // second clear off the border.
        _gl->Enable(GL_SCISSOR_TEST);
        _gl->Scissor(view.x, view.y, view.width, view.height);
    }
    _gl->ClearColor(clearR, clearG, clearB, 1.0f);
    _gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The viewport clips what reaches past the view; the scissor is only for the clear.
    if (bordered) _gl->Disable(GL_SCISSOR_TEST);
    _gl->Viewport(view.x, view.y, view.width, view.height);

    _gl->UseProgram(_program);
    // Maps logical units to clip space, which runs from -1 to 1. With a logical width of 800 the
    // scale is 0.0025, so x = 0 lands at -1, 400 at 0 and 800 at 1.
    _gl->Uniform4f(_transformLocation, 2.0f / view.logicalWidth, 2.0f / view.logicalHeight, -1.0f, -1.0f);
    // Both bindings must last through the frame: setGeometry() uploads to whatever is bound here,
    // and glVertexAttribPointer takes the array buffer bound when it is called.
    _gl->BindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    _gl->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    const GLsizei stride = sizeof(Vertex);
    _gl->EnableVertexAttribArray(kPosition);
    _gl->EnableVertexAttribArray(kTexCoord);
    _gl->EnableVertexAttribArray(kColor);
    _gl->VertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(Vertex, x)));
    _gl->VertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0 and 51 as
    // 0.2.
    _gl->VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void*>(offsetof(Vertex, r)));
    _gl->ActiveTexture(GL_TEXTURE0);
    // Other code may have bound something since the last frame. 0 matches no texture made here, so
    // the first draw of the frame is sure to bind.
    _boundTexture = 0;
    checkError("beginFrame");
}

// Replaces the geometry that later drawRange() calls read. It may be called several times in a
// frame, since GL carries out commands in order and earlier draws keep the data they were issued
// with.
void GlDevice::setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    ENG_ASSERT_MSG(_inFrame, "setGeometry outside beginFrame/endFrame");
    ENG_ASSERT_MSG(vertexCount <= 65536, "16-bit indices reach 65536 vertices at most");
#ifndef NDEBUG
    for (size_t i = 0; i < indexCount; ++i)
        ENG_ASSERT_MSG(indices[i] < vertexCount, "drawTriangles index past the vertices");
#endif
    // Stored before the early return, so that after an empty upload drawRange() checks against the
    // new counts and not the previous geometry's.
    _geometryVertices = vertexCount;
    _geometryIndices = indexCount;
    if (vertexCount == 0 || indexCount == 0) return;
    // Streamed: grow the buffers when needed, otherwise overwrite in place.
    // Re-specifying with BufferData on growth also orphans the old storage.
    const size_t vertexBytes = vertexCount * sizeof(Vertex);
    const size_t indexBytes = indexCount * sizeof(uint16_t);
    if (vertexBytes > _vertexBufferBytes) {
        // Allocates double so that slowly growing scenes do not reallocate each time: 600 indices
        // need 1200 bytes and get 2400, enough for up to 1200 indices later.
        _vertexBufferBytes = vertexBytes * 2;
        _gl->BufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertexBufferBytes), nullptr, GL_STREAM_DRAW);
    }
    if (indexBytes > _indexBufferBytes) {
        _indexBufferBytes = indexBytes * 2;
        _gl->BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indexBufferBytes), nullptr, GL_STREAM_DRAW);
    }
    _gl->BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices);
    _gl->BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices);
    ++_uploads;
    checkError("setGeometry");
}

// Draws a slice of the uploaded indices, both firstIndex and indexCount being counted in indices,
// not triangles or bytes.
void GlDevice::drawRange(unsigned texture, size_t firstIndex, size_t indexCount) {
    ENG_ASSERT_MSG(_inFrame, "drawTriangles outside beginFrame/endFrame");
    ENG_ASSERT_MSG(indexCount % 3 == 0, "drawTriangles needs whole triangles");
    ENG_ASSERT_MSG(firstIndex + indexCount <= _geometryIndices, "drawRange past the uploaded indices");
    // The vertex count matters too: with no vertices setGeometry() uploads nothing, and the
    // buffers still hold older data that must not be drawn.
    if (indexCount == 0 || _geometryVertices == 0) return;
    GLuint name = _whiteTexture;
    if (texture != 0) {
        auto it = _textures.find(texture);
        ENG_ASSERT_MSG(it != _textures.end(), "drawTriangles with an unknown texture");
        name = it->second.name;
    }
    // Skips binds that change nothing: draws with textures 5, 5, 7, 5 at the start of a frame
    // count three binds, so grouping draws by texture pays off.
    if (name != _boundTexture) {
        _gl->BindTexture(GL_TEXTURE_2D, name);
        _boundTexture = name;
        ++_binds;
    }
    // With an index buffer bound, the last argument is a byte offset into it and not a pointer:
    // firstIndex 6 gives 12.
    _gl->DrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)));
    ++_drawCalls;
    _triangles += indexCount / 3;
    checkError("drawTriangles");
}

// Adds up the map's entries, so the internal white texture is not counted. A 100x100 RGB and a
// 64x64 RGBA texture give 30000 + 16384 = 46384.
size_t GlDevice::liveTextureBytes() const {
    size_t bytes = 0;
    for (const auto& entry : _textures)
        bytes += size_t(entry.second.width) * size_t(entry.second.height) * size_t(bytesPerPixel(entry.second.format));
    return bytes;
}

// Copies the running counts so that the getters keep describing a whole frame while the next one
// is being counted. It does not present the picture.
void GlDevice::endFrame() {
    ENG_ASSERT_MSG(_inFrame, "endFrame without beginFrame");
    _inFrame = false;
    _lastDrawCalls = _drawCalls;
    _lastTriangles = _triangles;
    _lastBinds = _binds;
    _lastUploads = _uploads;
    checkError("endFrame");
}

// Fills rgba with the top row first. When it returns false, rgba is left as it was.
bool GlDevice::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
    // The frame size is 0 until the first beginFrame(), so a call before that is refused here as
    // well.
    if (!_ready || width <= 0 || height <= 0 || width > _frameWidth || height > _frameHeight) return false;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * size_t(height));
    // The buffer has no room for padding between rows. If other code had left the alignment at 8,
    // a row of 3 pixels would take 16 bytes instead of 12 and GL would write past the end.
    _gl->PixelStorei(GL_PACK_ALIGNMENT, 1);
    // The rectangle from the top-left corner, as a screenshot would crop it.
    _gl->ReadPixels(0, _frameHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    GLenum e = _gl->GetError();
    if (e != GL_NO_ERROR) {
        log("glReadPixels failed: %s", glErrorName(e));
        return false;
    }
    // GL gives the bottom row first, so the rows are copied in reverse: with a height of 3, output
    // row 0 comes from row 2. The read above starts at y = 500 for the top 100 rows of a 600-row
    // frame.
    rgba.resize(bottomUp.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&rgba[size_t(row) * rowBytes], &bottomUp[size_t(height - 1 - row) * rowBytes], rowBytes);
    return true;
}

}  // namespace eng
