'use strict';

// LVRX_BUILD picks another CMake preset's module, such as "debug" or "asan".
module.exports = require(`./build/${process.env.LVRX_BUILD || 'release'}/lvrx.node`);
