/* The shader language's grammar (bison): one shader per text, with its properties, categories,
   sub-shaders, passes, render states, texture stages and GPU programs. Render states are
   inherited through the context's state stack. The parser is pure: a parse keeps everything in
   its ShaderParseContext, so parses may run on several threads at once. It has no error rules:
   the first syntax error ends the parse. */
%require "3.0"
%define api.pure full
%define api.prefix {ShaderLang}
%lex-param {yyscan_t scanner}
%parse-param {ShaderParseContext* ctx} {yyscan_t scanner}

%code requires {
#include <cstdint>
#include "Runtime/Shaders/Language/ShaderParseContext.h"
#ifndef YY_TYPEDEF_YY_SCANNER_T
#define YY_TYPEDEF_YY_SCANNER_T
typedef void* yyscan_t;
#endif
}

%code {
#include <cstring>
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
int ShaderLanglex(SHADERLANGSTYPE* value, yyscan_t scanner);
static void ShaderLangerror(ShaderParseContext* ctx, yyscan_t, const char* message)
{
    ctx->scan.ReportParseError(message);
}
#define TOP (ctx->Top())
}

%union {
    int i;
    float f;
    char* s;
    uint32_t word;
    ShaderLangFloat bf;
    ShaderLangVector bv;
}

%token SHADER 258 PASS 259 USEPASS 260 GRABPASS 261 MATRIX 262 MATRIXHALF 263 ZTEST 264
%token ALPHATEST 265 CULL 266 BLEND 267 BLENDOP 268
%token <i> COLORMASK 269
%token SEPARATESPECULAR 270 COMBINE 271 TEXONE 272 LERP 273 DOT3 274 DOT3RGBA 275
%token SETTEXTURE 276 SUBSHADER 277 TEXGEN 278 LIGHTMAPMODE 279 COLOR 280 CONSTANTCOLOR 281
%token LIGHTING 282 ALPHATOMASK 283 MATERIAL 284 AMBIENT 285 DIFFUSE 286 SPECULAR 287
%token EMISSION 288 SHININESS 289 PROPERTIES 290 FLOAT 291 RANGE 292 VECTOR 293
%token COLORMATERIAL 294 ZWRITE 295 QUAD 296 DOUBLE 297 BINDCHANNELS 298 BIND 299 TAGS 300
%token FOG 301 OFFSET 302 NAME 303 KEYWORDS 304 PROGRAM 305 CATEGORY 306 FALLBACK 307
%token DEPENDENCY 308 LOD 309 SUBPROGRAM 310 CUSTOMEDITOR 311 GPUPROGRAMID 312
%token CONSTBUFFER 313 BINDCB 314 SETBUFFER 315 VECTORINT 316 SCALARINT 317 VECTORBOOL 318
%token SCALARBOOL 319 VECTORHALF 320 SCALARHALF 321 VECTORSHORT 322 SCALARSHORT 323
%token DENSITY 324 MODE 325 TRUE 326 FALSE 327 STENCIL 328 REF 329 READMASK 330
%token WRITEMASK 331 COMP 332 STENCILPASS 333 FAIL 334 ZFAIL 335 COMPFRONT 336
%token PASSFRONT 337 FAILFRONT 338 ZFAILFRONT 339 COMPBACK 340 PASSBACK 341 FAILBACK 342
%token ZFAILBACK 343
%token <s> ID 344 STRING 345 BRACKETED 346
%token <f> NUMBER 347
%token <i> CULLMODE 348 BLENDFACTOR 349 BLENDOPVALUE 350 CMPFUNC 351 TEXGENMODE 352
%token <i> COLORMASKBITS 353 CHANNEL 354 FOGMODE 355 COMBINESRC 356 TEXDIM 357
%token <i> COLORMATERIALMODE 358 STENCILOP 359

%type <bf> value blend_factor blend_op color_mask compare_func stencil_op cull_mode switch_value
%type <i> on_off combine_source combine_scale combine_op
%type <word> combine_expr
%type <bv> color_value default_vector

%start shader

%%

shader_named: %empty { ctx->shader->name = $<s>0; };
shader_properties_done: %empty {
        ctx->shader->hasProperties = $<i>0 != 0;
        ctx->shader->properties = std::move(ctx->properties);
    };
shader: SHADER STRING shader_named '{' properties shader_properties_done shader_body '}';

shader_body: %empty
    | shader_body category
    | shader_body subshader
    | shader_body shader_option
    | shader_body custom_editor;

category_begin: %empty { ctx->PushState(); };
category: CATEGORY '{' category_begin state_list shader_body '}' { ctx->PopState(); };

subshader_begin: %empty { ctx->PushState(); ctx->passes.clear(); };
subshader: SUBSHADER '{' subshader_begin pass_list '}' { ctx->EndSubShader(); };

shader_option: FALLBACK STRING { ctx->shader->fallback = $2; }
    | FALLBACK STRING ',' NUMBER { ctx->shader->fallback = $2; }
    | FALLBACK FALSE { ctx->shader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING { ctx->shader->dependencies.emplace_back($2, $4); };

custom_editor: CUSTOMEDITOR STRING { ctx->shader->customEditor = $2; };

pass_list: state_list pass
    | pass_list state_list pass;

pass_begin: %empty { ctx->BeginPass(); };
pass: PASS '{' pass_begin state_list texture_stage_list '}' { ctx->EndPass(); }
    | GRABPASS '{' grabpass_body '}' { ctx->passes.emplace_back(std::move(ctx->grab)); }
    | USEPASS STRING { ctx->passes.emplace_back(ParsedUsePass{$2}); };

grabpass_body: %empty { ctx->grab = ParsedGrabPass(); }
    | grabpass_body TAGS '{' tag_list '}' { ctx->MergeTags(ctx->grab.tags); }
    | grabpass_body NAME STRING { ctx->grab.name = ShaderUpperCase($3); }
    | grabpass_body STRING { ctx->grab.textureName = $2; };

properties: %empty { $<i>$ = 0; }
    | PROPERTIES '{' property_list '}' { $<i>$ = 1; };

property_list: %empty { ctx->properties.clear(); }
    | property_list property_attributes ID '(' STRING ',' COLOR ')' '=' default_vector
        { float v[4] = {$10.x.value, $10.y.value, $10.z.value, $10.w.value}; ctx->AddProperty($3, $5, kParsedPropertyColor, v, 4); }
    | property_list property_attributes ID '(' STRING ',' FLOAT ')' '=' default_vector
        { float v[4] = {$10.x.value, $10.y.value, $10.z.value, $10.w.value}; ctx->AddProperty($3, $5, kParsedPropertyVector, v, 4); }
    | property_list property_attributes ID '(' STRING ',' VECTOR ')' '=' default_vector
        { float v[4] = {$10.x.value, $10.y.value, $10.z.value, $10.w.value}; ctx->AddProperty($3, $5, kParsedPropertyVector, v, 4); }
    | property_list property_attributes ID '(' STRING ',' FLOAT ')' '=' NUMBER
        { float v[1] = {$10}; ctx->AddProperty($3, $5, kParsedPropertyFloat, v, 1); }
    | property_list property_attributes ID '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        { float v[3] = {$15, $9, $11}; ctx->AddProperty($3, $5, kParsedPropertyRange, v, 3); }
    | property_list property_attributes ID '(' STRING ',' TEXDIM ')' '=' STRING
        { ctx->AddTextureProperty($3, $5, $10, $7); }
    | property_list property_attributes ID '(' STRING ',' TEXDIM ')' '=' STRING '{' texture_options '}'
        { ctx->AddTextureProperty($3, $5, $10, $7); };

property_attributes: %empty { ctx->attributes.clear(); }
    | property_attributes BRACKETED { ctx->attributes.emplace_back($2); };

bind_list: BIND STRING ',' CHANNEL { ctx->binds = ChannelAssigns(); ctx->BindChannel(ctx->binds, $2, $4, true); }
    | bind_list BIND STRING ',' CHANNEL { ctx->BindChannel(ctx->binds, $3, $5, true); };

tag_list: %empty { ctx->tags.clear(); }
    | tag_list ID '=' ID { ctx->AddTag(ctx->tags, $2, $4); }
    | tag_list STRING '=' STRING { ctx->AddTag(ctx->tags, $2, $4); };

state_list: %empty
    | state_list LOD NUMBER { TOP.lod = SaturatedTruncateToInt($3); }
    | state_list NAME STRING { TOP.name = ShaderUpperCase($3); }
    | state_list TAGS '{' tag_list '}' { ctx->MergeTags(TOP.tags); }
    | state_list BINDCHANNELS '{' bind_list '}' { ChannelMerge(TOP.channels, ctx->binds); }
    | state_list MATERIAL '{' material_list '}' { ctx->EndMaterialBlock(); }
    | state_list FOG '{' fog_list '}' { ctx->EndFogBlock(); }
    | state_list COLOR color_value { TOP.color = ToBound($3); }
    | state_list LIGHTING on_off { TOP.lighting = $3 != 0; }
    | state_list ALPHATOMASK switch_value { TOP.alphaToMask = ToBound($3); }
    | state_list ZTEST compare_func { TOP.depthTest = ToBound($3); }
    | state_list ZTEST TRUE { TOP.depthTest = LiteralFloat(4.0f); }
    | state_list ZTEST FALSE { TOP.depthTest = LiteralFloat(0.0f); }
    | state_list ZWRITE switch_value { TOP.depthWrite = ToBound($3); }
    | state_list COLORMATERIAL COLORMATERIALMODE { TOP.colorMaterialMode = $3; }
    | state_list COLORMASK color_mask { TOP.colorMask = ToBound($3); }
    | state_list ALPHATEST compare_func value { TOP.alphaTest = ToBound($3); TOP.alphaRef = ToBound($4); }
    | state_list ALPHATEST TRUE value { TOP.alphaTest = LiteralFloat(4.0f); TOP.alphaRef = ToBound($4); }
    | state_list ALPHATEST FALSE { TOP.alphaTest = LiteralFloat(0.0f); }
    | state_list CULL cull_mode { TOP.cull = ToBound($3); }
    | state_list CULL FALSE { TOP.cull = LiteralFloat(0.0f); }
    | state_list BLEND blend_factor blend_factor ',' blend_factor blend_factor
        { TOP.srcBlend = ToBound($3); TOP.dstBlend = ToBound($4); TOP.srcBlendAlpha = ToBound($6); TOP.dstBlendAlpha = ToBound($7); }
    | state_list BLEND blend_factor blend_factor
        { TOP.srcBlend = TOP.srcBlendAlpha = ToBound($3); TOP.dstBlend = TOP.dstBlendAlpha = ToBound($4); }
    | state_list BLEND FALSE
        { TOP.srcBlend = TOP.srcBlendAlpha = LiteralFloat(1.0f); TOP.dstBlend = TOP.dstBlendAlpha = LiteralFloat(0.0f); }
    | state_list BLENDOP blend_op ',' blend_op { TOP.blendOp = ToBound($3); TOP.blendOpAlpha = ToBound($5); }
    | state_list BLENDOP blend_op { TOP.blendOp = TOP.blendOpAlpha = ToBound($3); }
    | state_list STENCIL '{' stencil_list '}' { ctx->EndStencilBlock(); }
    | state_list SEPARATESPECULAR on_off { TOP.separateSpecular = $3 != 0; }
    | state_list OFFSET value ',' value { TOP.offsetFactor = ToBound($3); TOP.offsetUnits = ToBound($5); }
    | state_list GPUPROGRAMID NUMBER { TOP.gpuProgramID = int($3); }
    | state_list PROGRAM STRING '{' subprogram_list '}' { ctx->StoreProgram($3); };

fog_list: %empty { ctx->PushState(); }
    | fog_list COLOR color_value { TOP.fogColor = ToBound($3); }
    | fog_list MODE FOGMODE { TOP.fogMode = $3; }
    | fog_list DENSITY value { TOP.fogDensity = ToBound($3); }
    | fog_list RANGE value ',' value { TOP.fogStart = ToBound($3); TOP.fogEnd = ToBound($5); };

material_list: %empty { ctx->PushState(); }
    | material_list AMBIENT color_value { TOP.ambient = ToBound($3); }
    | material_list DIFFUSE color_value { TOP.diffuse = ToBound($3); }
    | material_list SPECULAR color_value { TOP.specular = ToBound($3); }
    | material_list EMISSION color_value { TOP.emission = ToBound($3); }
    | material_list SHININESS value { TOP.shininess = ToBound($3); };

stencil_list: %empty { ctx->PushState(); }
    | stencil_list REF value { TOP.stencilRef = ToBound($3); }
    | stencil_list READMASK value { TOP.stencilReadMask = ToBound($3); }
    | stencil_list WRITEMASK value { TOP.stencilWriteMask = ToBound($3); }
    | stencil_list COMP compare_func { TOP.stencil[kStencilBothFaces].compare = ToBound($3); }
    | stencil_list STENCILPASS stencil_op { TOP.stencil[kStencilBothFaces].pass = ToBound($3); }
    | stencil_list FAIL stencil_op { TOP.stencil[kStencilBothFaces].fail = ToBound($3); }
    | stencil_list ZFAIL stencil_op { TOP.stencil[kStencilBothFaces].zfail = ToBound($3); }
    | stencil_list COMPFRONT compare_func { TOP.stencil[kStencilFrontFace].compare = ToBound($3); }
    | stencil_list PASSFRONT stencil_op { TOP.stencil[kStencilFrontFace].pass = ToBound($3); }
    | stencil_list FAILFRONT stencil_op { TOP.stencil[kStencilFrontFace].fail = ToBound($3); }
    | stencil_list ZFAILFRONT stencil_op { TOP.stencil[kStencilFrontFace].zfail = ToBound($3); }
    | stencil_list COMPBACK compare_func { TOP.stencil[kStencilBackFace].compare = ToBound($3); }
    | stencil_list PASSBACK stencil_op { TOP.stencil[kStencilBackFace].pass = ToBound($3); }
    | stencil_list FAILBACK stencil_op { TOP.stencil[kStencilBackFace].fail = ToBound($3); }
    | stencil_list ZFAILBACK stencil_op { TOP.stencil[kStencilBackFace].zfail = ToBound($3); };

texture_stage_list: %empty
    | texture_stage_list texture_stage;

texture_stage: SETTEXTURE BRACKETED
        { ctx->stage = ParsedTextureStage(); ctx->stage.texture = PropertyFloat($2).name; ctx->stages.push_back(ctx->stage); }
    | SETTEXTURE BRACKETED '{' texture_stage_body '}'
        { ctx->stage.texture = PropertyFloat($2).name; ctx->stages.push_back(ctx->stage); };

texture_stage_body: %empty { ctx->stage = ParsedTextureStage(); }
    | texture_stage_body CONSTANTCOLOR color_value { ctx->stage.constantColor = ToBound($3); ctx->stage.hasConstantColor = true; }
    | texture_stage_body COMBINE combine_expr { ctx->stage.colorCombiner = ctx->stage.alphaCombiner = $3; }
    | texture_stage_body COMBINE combine_expr ',' combine_expr
        { ctx->stage.colorCombiner = $3; ctx->stage.alphaCombiner = $5 | 0x40004u; }
    | texture_stage_body MATRIX BRACKETED { ctx->SetStageMatrix($3); };

subprogram_list: %empty { ctx->subPrograms.clear(); }
    | subprogram_list SUBPROGRAM STRING '{' { ctx->BeginSubProgram($3); } subprogram_body '}' { ctx->EndSubProgram(); }
    | subprogram_list SUBPROGRAM '{' { ctx->BeginSubProgram(nullptr); } subprogram_body '}' { ctx->EndSubProgram(); };

subprogram_body: %empty
    | subprogram_body STRING { if (ctx->subProgram) ctx->subProgram->source = $2; }
    | subprogram_body BIND STRING CHANNEL { if (ctx->subProgram) ctx->BindChannel(ctx->subProgram->channels, $3, $4, false); }
    | subprogram_body FLOAT NUMBER BRACKETED { ctx->AddValueParameter(0, $3, $4, 1, false); }
    | subprogram_body VECTOR NUMBER BRACKETED { ctx->AddValueParameter(0, $3, $4, 4, false); }
    | subprogram_body VECTOR NUMBER BRACKETED NUMBER { ctx->AddValueParameter(0, $3, $4, $5, false); }
    | subprogram_body SCALARINT NUMBER BRACKETED { ctx->AddValueParameter(1, $3, $4, 1, false); }
    | subprogram_body VECTORINT NUMBER BRACKETED NUMBER { ctx->AddValueParameter(1, $3, $4, $5, false); }
    | subprogram_body SCALARBOOL NUMBER BRACKETED { ctx->AddValueParameter(2, $3, $4, 1, false); }
    | subprogram_body VECTORBOOL NUMBER BRACKETED NUMBER { ctx->AddValueParameter(2, $3, $4, $5, false); }
    | subprogram_body SCALARHALF NUMBER BRACKETED { ctx->AddValueParameter(3, $3, $4, 1, false); }
    | subprogram_body VECTORHALF NUMBER BRACKETED NUMBER { ctx->AddValueParameter(3, $3, $4, $5, false); }
    | subprogram_body SCALARSHORT NUMBER BRACKETED { ctx->AddValueParameter(4, $3, $4, 1, false); }
    | subprogram_body VECTORSHORT NUMBER BRACKETED NUMBER { ctx->AddValueParameter(4, $3, $4, $5, false); }
    | subprogram_body MATRIX NUMBER BRACKETED { ctx->AddValueParameter(0, $3, $4, 4, true); }
    | subprogram_body MATRIX NUMBER BRACKETED NUMBER { ctx->AddValueParameter(0, $3, $4, $5, true); }
    | subprogram_body MATRIXHALF NUMBER BRACKETED { ctx->AddValueParameter(3, $3, $4, 4, true); }
    | subprogram_body MATRIXHALF NUMBER BRACKETED NUMBER { ctx->AddValueParameter(3, $3, $4, $5, true); }
    | subprogram_body SETTEXTURE NUMBER BRACKETED TEXDIM NUMBER { ctx->AddTextureParameter($3, $4, $5, $6); }
    | subprogram_body SETTEXTURE NUMBER BRACKETED TEXDIM { ctx->AddTextureParameter($3, $4, $5, $3); }
    | subprogram_body SETTEXTURE BRACKETED TEXDIM { ctx->AddTextureParameter(-1, $3, $4, -1); }
    | subprogram_body KEYWORDS '{' keyword_list '}'
        { ctx->EnableKeywords(); }
    | subprogram_body CONSTBUFFER STRING NUMBER
        { if (ctx->subProgram) ctx->subProgram->constantBuffers.push_back({$3, int($4)}); }
    | subprogram_body BINDCB STRING NUMBER
        { if (ctx->subProgram) ctx->subProgram->constantBufferBindings.push_back({$3, int($4)}); }
    | subprogram_body SETBUFFER NUMBER BRACKETED
        { if (ctx->subProgram) ctx->subProgram->buffers.push_back({$4, int($3)}); };

keyword_list: %empty { ctx->keywords.clear(); }
    | keyword_list STRING { ctx->keywords.emplace_back($2); };

texture_options: %empty
    | texture_options TEXDIM
    | texture_options TEXGEN TEXGENMODE { ctx->Warning("Fixed function TexGen used; it doesn't do anything now"); }
    | texture_options MATRIX BRACKETED
        { ctx->Warning(std::string("Fixed function texture matrix '") + $3 + "' used; they don't do anything now"); }
    | texture_options LIGHTMAPMODE;

combine_expr: combine_source combine_op combine_source combine_scale
        { $$ = uint32_t($4) << 24 | uint32_t($1) << 16 | uint32_t($2) << 8 | uint32_t($3); }
    | combine_source combine_scale { $$ = uint32_t($2) << 24 | uint32_t($1) << 16; }
    | combine_source '*' combine_source combine_scale
        { $$ = uint32_t($4) << 24 | uint32_t($1) << 16 | 1u << 8 | uint32_t($3); }
    | combine_source '*' combine_source '+' combine_source combine_scale
        { $$ = uint32_t($6) << 24 | uint32_t($1) << 16 | (0xA0u | uint32_t($3)) << 8 | uint32_t($5); }
    | combine_source '*' combine_source '+' '-' combine_source combine_scale
        { $$ = ctx->CombinerWarning("*+-", uint32_t($7) << 24 | uint32_t($1) << 16 | (0xA0u | uint32_t($3)) << 8 | uint32_t($6)); }
    | combine_source '*' combine_source '-' combine_source combine_scale
        { $$ = ctx->CombinerWarning("*-", uint32_t($6) << 24 | uint32_t($1) << 16 | (0xA0u | uint32_t($3)) << 8 | uint32_t($5)); };

combine_source: TEXONE '-' COMBINESRC { $$ = $3 | 8; }
    | COMBINESRC { $$ = $1; };

combine_scale: %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; };

combine_op: '+' { $$ = 2; }
    | '+' '-' { $$ = int(ctx->CombinerWarning("+-", 2)); }
    | '-' { $$ = 4; }
    | DOT3 { $$ = int(ctx->CombinerWarning("dot3", 2)); }
    | DOT3RGBA { $$ = int(ctx->CombinerWarning("dot3rgba", 2)); }
    | LERP '(' COMBINESRC ')' { $$ = 0x80 | $3; };

value: NUMBER { $$ = PlainLiteral($1); }
    | BRACKETED { $$ = PlainProperty($1); };
blend_factor: BRACKETED { $$ = PlainProperty($1); }
    | BLENDFACTOR { $$ = PlainLiteral(float($1)); };
blend_op: BRACKETED { $$ = PlainProperty($1); }
    | BLENDOPVALUE { $$ = PlainLiteral(float($1)); };
color_mask: BRACKETED { $$ = PlainProperty($1); }
    | COLORMASKBITS { $$ = PlainLiteral(float($1)); }
    | FALSE { $$ = PlainLiteral(0.0f); };
compare_func: BRACKETED { $$ = PlainProperty($1); }
    | CMPFUNC { $$ = PlainLiteral(float($1)); };
stencil_op: BRACKETED { $$ = PlainProperty($1); }
    | STENCILOP { $$ = PlainLiteral(float($1)); };
cull_mode: BRACKETED { $$ = PlainProperty($1); }
    | CULLMODE { $$ = PlainLiteral(float($1)); };
switch_value: BRACKETED { $$ = PlainProperty($1); }
    | TRUE { $$ = PlainLiteral(1.0f); }
    | FALSE { $$ = PlainLiteral(0.0f); };
on_off: TRUE { $$ = 1; }
    | FALSE { $$ = 0; };

color_value: '(' value ',' value ',' value ',' value ')' { $$ = ShaderLangVector{$2, $4, $6, $8, -1}; }
    | '(' value ',' value ',' value ')' { $$ = ShaderLangVector{$2, $4, $6, PlainLiteral(1.0f), -1}; }
    | BRACKETED { ShaderLangFloat zero = PlainLiteral(0.0f); $$ = ShaderLangVector{zero, zero, zero, zero, PlainProperty($1).name}; };

default_vector: '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'
        { $$ = ShaderLangVector{PlainLiteral($2), PlainLiteral($4), PlainLiteral($6), PlainLiteral($8), -1}; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')'
        { $$ = ShaderLangVector{PlainLiteral($2), PlainLiteral($4), PlainLiteral($6), PlainLiteral(1.0f), -1}; };

%%
