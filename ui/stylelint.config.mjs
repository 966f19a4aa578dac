// CSS correctness for the page's style sheet: a rule cut short (an unclosed
// block) fails as a syntax error, and the rules below catch what a browser
// drops silently. Style conventions are left out on purpose: this guards
// against broken sheets, not taste.
//
// The sheet uses no nesting, so a selector inside a rule's block can only be
// the remains of a block that lost its closing brace; max-nesting-depth 0
// refuses it (media and supports queries may hold rules).
export default {
  rules: {
    'max-nesting-depth': [0, { ignoreAtRules: ['media', 'supports'] }],
    'block-no-empty': true,
    'color-no-invalid-hex': true,
    'declaration-block-no-duplicate-properties': [true, { ignore: ['consecutive-duplicates-with-different-values'] }],
    'declaration-property-value-no-unknown': true,
    'function-no-unknown': true,
    'keyframe-declaration-no-important': true,
    'media-feature-name-no-unknown': true,
    'no-duplicate-at-import-rules': true,
    'no-invalid-double-slash-comments': true,
    'no-invalid-position-at-import-rule': true,
    'property-no-unknown': true,
    'selector-pseudo-class-no-unknown': true,
    'selector-pseudo-element-no-unknown': true,
    'selector-type-no-unknown': true,
    'string-no-newline': true,
    'unit-no-unknown': true,
  },
};
