#include "render/gl/GlDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "base/Log.h"

namespace eng {

// Every entry point is looked up at run time: the same table serves GLX, EGL,
// desktop and ES contexts, and nothing links against a particular GL library.
#define ENG_GL_FUNCTIONS(X)                                                                     \
    X(GLenum, GetError, (void))                                                                 \
    X(const GLubyte*, GetString, (GLenum))                                                      \
    X(void, GetIntegerv, (GLenum, GLint*))                                                      \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                         \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                          \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                   \
    X(void, Clear, (GLbitfield))                                                                \
    X(void, Enable, (GLenum))                                                                   \
    X(void, Disable, (GLenum))                                                                  \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                                \
    X(void, PixelStorei, (GLenum, GLint))                                                       \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                \
    X(void, GenTextures, (GLsizei, GLuint*))                                                    \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                           \
    X(void, BindTexture, (GLenum, GLuint))                                                      \
    X(void, ActiveTexture, (GLenum))                                                            \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                             \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                     \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                            \
    X(void, BindBuffer, (GLenum, GLuint))                                                       \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                              \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                         \
    X(GLuint, CreateShader, (GLenum))                                                           \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                \
    X(void, CompileShader, (GLuint))                                                            \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                              \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                             \
    X(void, DeleteShader, (GLuint))                                                             \
    X(GLuint, CreateProgram, (void))                                                            \
    X(void, AttachShader, (GLuint, GLuint))                                                     \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                \
    X(void, LinkProgram, (GLuint))                                                              \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                             \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                            \
    X(void, DeleteProgram, (GLuint))                                                            \
    X(void, UseProgram, (GLuint))                                                               \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                       \
    X(void, Uniform1i, (GLint, GLint))                                                          \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                             \
    X(void, EnableVertexAttribArray, (GLuint))                                                  \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))      \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))

struct GlDevice::Gl {
#define ENG_GL_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    ENG_GL_FUNCTIONS(ENG_GL_MEMBER)
#undef ENG_GL_MEMBER
};

namespace {

enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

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

const char* const kFragmentShader = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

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

bool validFilter(int f) { return f == GL_NEAREST || f == GL_LINEAR; }
bool validWrap(int w) { return w == GL_REPEAT || w == GL_CLAMP_TO_EDGE || w == GL_MIRRORED_REPEAT; }
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

GlDevice::GlDevice() : gl_(std::make_unique<Gl>()) {}

GlDevice::~GlDevice() { shutdown(); }

bool GlDevice::init(ProcLoader loader, std::string* error) {
    ENG_ASSERT(loader != nullptr);
    shutdown();
#define ENG_GL_LOAD(ret, name, args)                                                    \
    gl_->name = reinterpret_cast<ret(APIENTRY*) args>(loader("gl" #name));             \
    if (!gl_->name) {                                                                   \
        setError(error, "the OpenGL context has no gl" #name);                          \
        return false;                                                                   \
    }
    ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD

    auto str = [this](GLenum what) {
        const GLubyte* s = gl_->GetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    version_ = str(GL_VERSION);
    renderer_ = str(GL_RENDERER);
    if (version_.empty()) {
        setError(error, "the OpenGL context gives no version (is it current?)");
        return false;
    }
    gles_ = version_.rfind("OpenGL ES", 0) == 0;
    GLint maxSize = 0;
    gl_->GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize_ = maxSize;

    if (!buildProgram(error)) return false;

    gl_->GenBuffers(1, &vertexBuffer_);
    gl_->GenBuffers(1, &indexBuffer_);
    vertexBufferBytes_ = indexBufferBytes_ = 0;

    ready_ = true;  // createTexture below needs it
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = createTexture(1, 1, white);
    textures_.erase(whiteTexture_);  // internal: not a caller's texture

    checkError("init");
    return true;
}

bool GlDevice::buildProgram(std::string* error) {
    // GLSL 1.20 and GLSL ES 1.00 agree on everything the shaders use; ES alone
    // needs a default float precision in the fragment stage.
    const char* header = gles_ ? "#version 100\nprecision mediump float;\n" : "#version 120\n";
    auto compile = [&](GLenum type, const char* body, const char* what) -> GLuint {
        GLuint shader = gl_->CreateShader(type);
        const char* sources[2] = {header, body};
        gl_->ShaderSource(shader, 2, sources, nullptr);
        gl_->CompileShader(shader);
        GLint ok = 0;
        gl_->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            GLint length = 0;
            gl_->GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            std::string info(length > 0 ? size_t(length) : 1, '\0');
            gl_->GetShaderInfoLog(shader, GLsizei(info.size()), nullptr, &info[0]);
            info.resize(std::strlen(info.c_str()));
            log("%s shader does not compile: %s", what, info.c_str());
            setError(error, std::string(what) + " shader does not compile: " + info);
            gl_->DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, "vertex");
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, "fragment");
    if (!fs) {
        gl_->DeleteShader(vs);
        return false;
    }
    program_ = gl_->CreateProgram();
    gl_->AttachShader(program_, vs);
    gl_->AttachShader(program_, fs);
    gl_->BindAttribLocation(program_, kPosition, "a_position");
    gl_->BindAttribLocation(program_, kTexCoord, "a_texCoord");
    gl_->BindAttribLocation(program_, kColor, "a_color");
    gl_->LinkProgram(program_);
    gl_->DeleteShader(vs);  // flagged; freed with the program
    gl_->DeleteShader(fs);
    GLint linked = 0;
    gl_->GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        gl_->GetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::string info(length > 0 ? size_t(length) : 1, '\0');
        gl_->GetProgramInfoLog(program_, GLsizei(info.size()), nullptr, &info[0]);
        info.resize(std::strlen(info.c_str()));
        log("shader program does not link: %s", info.c_str());
        setError(error, "shader program does not link: " + info);
        gl_->DeleteProgram(program_);
        program_ = 0;
        return false;
    }
    gl_->UseProgram(program_);
    transformLocation_ = gl_->GetUniformLocation(program_, "u_transform");
    gl_->Uniform1i(gl_->GetUniformLocation(program_, "u_texture"), 0);
    return true;
}

void GlDevice::shutdown() {
    if (!ready_) return;
    for (auto& entry : textures_) gl_->DeleteTextures(1, &entry.second.name);
    textures_.clear();
    if (whiteTexture_) gl_->DeleteTextures(1, &whiteTexture_);
    if (vertexBuffer_) gl_->DeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) gl_->DeleteBuffers(1, &indexBuffer_);
    if (program_) gl_->DeleteProgram(program_);
    whiteTexture_ = vertexBuffer_ = indexBuffer_ = program_ = 0;
    boundTexture_ = 0;
    ready_ = false;
}

void GlDevice::checkError(const char* where) {
#ifndef NDEBUG
    for (int i = 0; i < 8; ++i) {  // bounded: a lost context may report forever
        GLenum e = gl_->GetError();
        if (e == GL_NO_ERROR) break;
        log("GL error in %s: %s (0x%04x)", where, glErrorName(e), unsigned(e));
    }
#else
    (void)where;
#endif
}

unsigned GlDevice::createTexture(int width, int height, const uint8_t* rgba) {
    ENG_ASSERT(ready_);
    ENG_ASSERT_MSG(width > 0 && height > 0, "texture size must be positive");
    if (width > maxTextureSize_ || height > maxTextureSize_)
        log("texture %dx%d is larger than this GPU's limit of %d; it will not show", width, height,
            maxTextureSize_);
    GLuint name = 0;
    gl_->GenTextures(1, &name);
    gl_->ActiveTexture(GL_TEXTURE0);
    gl_->BindTexture(GL_TEXTURE_2D, name);
    boundTexture_ = name;
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up as given: the first row is t = 0, which is what makes v = 0 the top.
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    TextureInfo info{name, width, height, TextureParams{}};
    applyParams(info);
    textures_[name] = info;
    checkError("createTexture");
    return name;
}

void GlDevice::applyParams(const TextureInfo& info) {
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, info.params.minFilter);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, info.params.magFilter);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, info.params.wrapS);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, info.params.wrapT);
}

void GlDevice::setTextureParams(unsigned texture, const TextureParams& params) {
    auto it = textures_.find(texture);
    ENG_ASSERT_MSG(it != textures_.end(), "setTextureParams on an unknown texture");
    // No mipmaps are ever made, so a mipmap filter would leave the texture incomplete (black).
    if (!validFilter(params.minFilter) || !validFilter(params.magFilter) || !validWrap(params.wrapS) ||
        !validWrap(params.wrapT)) {
        log("texture %u: unsupported parameters (min 0x%x, mag 0x%x, wrap 0x%x/0x%x); kept the old ones",
            texture, unsigned(params.minFilter), unsigned(params.magFilter), unsigned(params.wrapS),
            unsigned(params.wrapT));
        return;
    }
    TextureInfo& info = it->second;
    bool wraps = params.wrapS != GL_CLAMP_TO_EDGE || params.wrapT != GL_CLAMP_TO_EDGE;
    if (gles_ && wraps && !(isPowerOfTwo(info.width) && isPowerOfTwo(info.height)))
        log("texture %u is %dx%d: OpenGL ES 2 only repeats power-of-two textures", texture, info.width,
            info.height);
    info.params = params;
    gl_->ActiveTexture(GL_TEXTURE0);
    gl_->BindTexture(GL_TEXTURE_2D, info.name);
    boundTexture_ = info.name;
    applyParams(info);
    checkError("setTextureParams");
}

void GlDevice::destroyTexture(unsigned texture) {
    auto it = textures_.find(texture);
    ENG_ASSERT_MSG(it != textures_.end(), "destroyTexture on an unknown texture");
    if (boundTexture_ == it->second.name) boundTexture_ = 0;
    gl_->DeleteTextures(1, &it->second.name);
    textures_.erase(it);
    checkError("destroyTexture");
}

void GlDevice::beginFrame(const FrameView& view, float clearR, float clearG, float clearB) {
    ENG_ASSERT(ready_);
    ENG_ASSERT_MSG(!inFrame_, "beginFrame twice without endFrame");
    const int width = view.framebufferWidth, height = view.framebufferHeight;
    ENG_ASSERT_MSG(width > 0 && height > 0, "frame size must be positive");
    ENG_ASSERT_MSG(view.width > 0 && view.height > 0 && view.logicalWidth > 0 && view.logicalHeight > 0,
                   "frame view must be positive");
    frameWidth_ = width;
    frameHeight_ = height;
    inFrame_ = true;
    drawCalls_ = 0;
    triangles_ = 0;
    binds_ = uploads_ = 0;
    geometryVertices_ = geometryIndices_ = 0;

    // State is set afresh each frame: other code (a text rasteriser, a debugger)
    // may have touched the context in between.
    gl_->Disable(GL_DEPTH_TEST);
    gl_->Disable(GL_CULL_FACE);
    gl_->Disable(GL_SCISSOR_TEST);
    gl_->Enable(GL_BLEND);
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const bool bordered = view.x != 0 || view.y != 0 || view.width != width || view.height != height;
    if (bordered) {
        gl_->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl_->Enable(GL_SCISSOR_TEST);
        gl_->Scissor(view.x, view.y, view.width, view.height);
    }
    gl_->ClearColor(clearR, clearG, clearB, 1.0f);
    gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The viewport clips what reaches past the view; the scissor is only for the clear.
    if (bordered) gl_->Disable(GL_SCISSOR_TEST);
    gl_->Viewport(view.x, view.y, view.width, view.height);

    gl_->UseProgram(program_);
    gl_->Uniform4f(transformLocation_, 2.0f / view.logicalWidth, 2.0f / view.logicalHeight, -1.0f, -1.0f);
    gl_->BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const GLsizei stride = sizeof(Vertex);
    gl_->EnableVertexAttribArray(kPosition);
    gl_->EnableVertexAttribArray(kTexCoord);
    gl_->EnableVertexAttribArray(kColor);
    gl_->VertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_->VertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(Vertex, u)));
    gl_->VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void*>(offsetof(Vertex, r)));
    gl_->ActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    checkError("beginFrame");
}

void GlDevice::setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                           size_t indexCount) {
    ENG_ASSERT_MSG(inFrame_, "setGeometry outside beginFrame/endFrame");
    ENG_ASSERT_MSG(vertexCount <= 65536, "16-bit indices reach 65536 vertices at most");
#ifndef NDEBUG
    for (size_t i = 0; i < indexCount; ++i)
        ENG_ASSERT_MSG(indices[i] < vertexCount, "drawTriangles index past the vertices");
#endif
    geometryVertices_ = vertexCount;
    geometryIndices_ = indexCount;
    if (vertexCount == 0 || indexCount == 0) return;
    // Streamed: grow the buffers when needed, otherwise overwrite in place.
    // Re-specifying with BufferData on growth also orphans the old storage.
    const size_t vertexBytes = vertexCount * sizeof(Vertex);
    const size_t indexBytes = indexCount * sizeof(uint16_t);
    if (vertexBytes > vertexBufferBytes_) {
        vertexBufferBytes_ = vertexBytes * 2;
        gl_->BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    if (indexBytes > indexBufferBytes_) {
        indexBufferBytes_ = indexBytes * 2;
        gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    gl_->BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices);
    gl_->BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices);
    ++uploads_;
    checkError("setGeometry");
}

void GlDevice::drawRange(unsigned texture, size_t firstIndex, size_t indexCount) {
    ENG_ASSERT_MSG(inFrame_, "drawTriangles outside beginFrame/endFrame");
    ENG_ASSERT_MSG(indexCount % 3 == 0, "drawTriangles needs whole triangles");
    ENG_ASSERT_MSG(firstIndex + indexCount <= geometryIndices_, "drawRange past the uploaded indices");
    if (indexCount == 0 || geometryVertices_ == 0) return;
    GLuint name = whiteTexture_;
    if (texture != 0) {
        auto it = textures_.find(texture);
        ENG_ASSERT_MSG(it != textures_.end(), "drawTriangles with an unknown texture");
        name = it->second.name;
    }
    if (name != boundTexture_) {
        gl_->BindTexture(GL_TEXTURE_2D, name);
        boundTexture_ = name;
        ++binds_;
    }
    gl_->DrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)));
    ++drawCalls_;
    triangles_ += indexCount / 3;
    checkError("drawTriangles");
}

size_t GlDevice::liveTextureBytes() const {
    size_t bytes = 0;
    for (const auto& entry : textures_) bytes += size_t(entry.second.width) * size_t(entry.second.height) * 4;
    return bytes;
}

void GlDevice::endFrame() {
    ENG_ASSERT_MSG(inFrame_, "endFrame without beginFrame");
    inFrame_ = false;
    lastDrawCalls_ = drawCalls_;
    lastTriangles_ = triangles_;
    lastBinds_ = binds_;
    lastUploads_ = uploads_;
    checkError("endFrame");
}

bool GlDevice::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (!ready_ || width <= 0 || height <= 0 || width > frameWidth_ || height > frameHeight_) return false;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * size_t(height));
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
    // The rectangle from the top-left corner, as a screenshot would crop it.
    gl_->ReadPixels(0, frameHeight_ - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    GLenum e = gl_->GetError();
    if (e != GL_NO_ERROR) {
        log("glReadPixels failed: %s", glErrorName(e));
        return false;
    }
    rgba.resize(bottomUp.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&rgba[size_t(row) * rowBytes], &bottomUp[size_t(height - 1 - row) * rowBytes], rowBytes);
    return true;
}

}  // namespace eng
